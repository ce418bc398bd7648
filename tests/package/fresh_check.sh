#!/usr/bin/env bash
# The README's commands, as root, on a Debian that never saw the project: a
# fresh copy of debootstrap's default variant (the base system of a Debian
# install, none of the project's packages), given this machine's apt sources,
# apt's fetch settings and certificate authorities, as a server on this network
# has them. In it, the README's first command (the one that brings make), then
# `make run` on a terminal (the form seen, Escape typed, its end checked), then
# `make test` with no test skipped. One line per command, with its time; each
# command's whole output in LOGS.
#
#   tests/package/fresh_check.sh LOGS
# Settings: FRESH_SUITE (bookworm), FRESH_DIR (the tree's folder in the root,
# "/root/Vesk form ü", a folder with a space and a letter outside ASCII, as a
# newcomer may clone into), FRESH_TIMEOUT (seconds for the whole check, 3600), and
# MORVISK_ROOT_CACHE as tests/package/debian_root.sh takes it. Needs root.
#
# Everything runs in mount, PID, IPC and UTS namespaces of its own: every process
# the commands start, and every mount made for them, ends with the check.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)

[ $# -eq 1 ] || { echo "usage: tests/package/fresh_check.sh LOGS" >&2; exit 64; }
[ "$(id -u)" -eq 0 ] || { echo "fresh-check: needs root (debootstrap, chroot, mounts)" >&2; exit 69; }
mkdir -p "$1"
logs=$(cd "$1" && pwd)
rm -f "$logs"/*.log "$logs/results.xml"
suite=${FRESH_SUITE:-bookworm}
dir=${FRESH_DIR:-/root/Vesk form ü}
ceiling=${FRESH_TIMEOUT:-3600}

started=$EPOCHREALTIME
tarball=$("$here/debian_root.sh" "$suite" default 2>"$logs/0-root.log") ||
  { cat "$logs/0-root.log"; exit 2; }
work=$(mktemp -d "${TMPDIR:-/var/tmp}/morvisk-fresh.XXXXXX")
# No mount of the check's is seen out here, so this removes files alone.
trap 'rm -rf --one-file-system "$work"' EXIT
root="$work/root"
mkdir "$root"
tar -C "$root" -xf "$tarball"

# This machine's network as the root's: its resolver, its apt sources with their
# keys, apt's fetch settings (proxies, checks of the archive's dates), and the
# certificate authorities it adds, which ca-certificates takes in once installed.
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
rm -f "$root/etc/apt/sources.list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
            /etc/apt/apt.conf /etc/apt/trusted.gpg /etc/apt/trusted.gpg.d/* /etc/apt/keyrings/*; do
  if [ -f "$file" ]; then install -D -m 644 "$file" "$root$file"; fi
done
for file in /etc/apt/apt.conf.d/*; do
  if grep -q -i 'acquire' "$file"; then install -m 644 "$file" "$root$file"; fi
done
sed -n 's/^Signed-By: *\(\/.*\)/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | sort -u |
  while read -r key; do
    if [ -f "$key" ] && [ ! -e "$root$key" ]; then install -D -m 644 "$key" "$root$key"; fi
  done
mkdir -p "$root/usr/local/share/ca-certificates"
cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null || true

# The tree's own files: its release tarball, unpacked.
mkdir -p "$root$dir"
"$top/tools/make-dist.sh" "$work" >/dev/null
tar -C "$root$dir" --strip-components=1 -xzf "$work/morvisk-$("$top/tools/version.sh").tar.gz"
. "$here/fresh_lines.sh"
line "a fresh $suite root" "$started"

# At the ceiling unshare is killed, and with it its child, the first process of
# the PID namespace, whose end ends every other process in it.
status=0
SECONDS=0
timeout --signal=KILL "$ceiling" \
  unshare --mount --pid --ipc --uts --fork --kill-child -- "$here/fresh_inside.sh" "$root" "$dir" "$logs" ||
  status=$?
[ "$SECONDS" -lt "$ceiling" ] || echo "fresh-check: stopped at the ceiling, $ceiling s (FRESH_TIMEOUT)"
if [ "$status" -eq 0 ]; then line "passed, in all" "$started"; else line "FAILED, in all" "$started"; fi
exit "$status"
