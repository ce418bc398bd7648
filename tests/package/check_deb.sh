#!/usr/bin/env bash
# The package as a user gets it: exactly the files meant, installed by apt-get
# into a fresh Debian root (debootstrap's minbase) that never built the project,
# both programs run from there, and nothing left behind by apt-get remove.
#
#   tests/package/check_deb.sh WORK    (WORK as given to tools/make-deb.sh)
# The Debian root is made once and kept (tests/package/debian_root.sh); each
# check starts from a fresh copy of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(cd "$1" && pwd)
version=$("$top/tools/version.sh")
arch=$(dpkg --print-architecture)
deb="$work/morvisk_${version}_${arch}.deb"
suite=${SUITE:-$(. /etc/os-release && echo "$VERSION_CODENAME")}
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

expected="./
./usr/
./usr/bin/
./usr/bin/morvisk
./usr/bin/morvisk-replay
./usr/share/
./usr/share/doc/
./usr/share/doc/morvisk/
./usr/share/doc/morvisk/README.md.gz
./usr/share/doc/morvisk/changelog.gz
./usr/share/doc/morvisk/copyright
./usr/share/doc/morvisk/docs/
./usr/share/doc/morvisk/docs/form.png
./usr/share/doc/morvisk/docs/sysop.md.gz
./usr/share/doc/morvisk/docs/web-page.png
./usr/share/doc/morvisk/docs/web.md.gz
./usr/share/doc/morvisk/examples/
./usr/share/doc/morvisk/examples/door32.sys
./usr/share/doc/morvisk/examples/morvisk-door.socket
./usr/share/doc/morvisk/examples/morvisk-door@.service
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/morvisk-replay.1.gz
./usr/share/man/man1/morvisk.1.gz
./usr/share/morvisk/
./usr/share/morvisk/MORVISK.COM"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sort)
if [ "$contents" != "$(sort <<<"$expected")" ]; then
  fault "the package's files are not the installed ones:"
  diff <(sort <<<"$expected") <(echo "$contents") || true
fi
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fault "package version $(dpkg-deb -f "$deb" Version), not $version"

tarball=$("$top/tests/package/debian_root.sh" "$suite" minbase)
root=$(mktemp -d "$work/root.XXXXXX")
trap 'rm -rf "$root"' EXIT
tar -C "$root" -xf "$tarball"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }

before=$(cd "$root" && find . -xdev | sort)
cp "$deb" "$root/tmp/"
if ! in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$work/apt-install.log" 2>&1; then
  cat "$work/apt-install.log"
  fault "apt-get install failed"
fi
rm "$root/tmp/$(basename "$deb")"
shown=$(in_root morvisk --version || true)
[ "$shown" = "morvisk $version" ] || fault "morvisk --version in the root: '$shown'"
shown=$(in_root morvisk-replay --version || true)
[ "$shown" = "morvisk-replay $version" ] || fault "morvisk-replay --version in the root: '$shown'"
status=0
in_root morvisk </dev/null >/dev/null 2>&1 || status=$?
[ "$status" = 69 ] || fault "morvisk with no terminal in the root: status $status, not 69"
for file in usr/bin/morvisk usr/share/man/man1/morvisk.1.gz usr/share/morvisk/MORVISK.COM; do
  [ -e "$root/$file" ] || fault "/$file not installed"
done

if ! in_root apt-get remove -y -q morvisk >"$work/apt-remove.log" 2>&1; then
  cat "$work/apt-remove.log"
  fault "apt-get remove failed"
fi
[ -z "$(in_root dpkg-query -W -f='${db:Status-Abbrev}' morvisk 2>/dev/null | grep -v '^un')" ] ||
  fault "dpkg still knows morvisk after apt-get remove"
# Everything outside dpkg's and apt's own records is as it was before the install.
after=$(cd "$root" && find . -xdev | sort)
left=$(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | grep -v -E '^. \./var/(lib/dpkg|lib/apt|cache/apt|cache/debconf|log)(/|$)' || true)
[ -z "$left" ] || fault "apt-get remove left the root changed:
$left"

if [ "$faults" -gt 0 ]; then exit 1; fi
echo "package checked: $(basename "$deb"), $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
