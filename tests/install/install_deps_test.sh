#!/usr/bin/env bash
# tools/install-deps.sh as a user who is not root and has no sudo: it installs
# nothing, names the missing packages of the groups asked for alone, prints the
# one apt-get line for root and stops with 69; with nothing missing it says
# nothing and succeeds; an unknown group is refused. Run as root, the checks run
# as nobody.
#
#   tests/install/install_deps_test.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/morvisk-deps-XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

# A tree of its own: the installer and a package list of present and missing packages.
mkdir -p "$work/tree/tools" "$work/bin"
cp "$top/tools/install-deps.sh" "$work/tree/tools/"
cat > "$work/tree/tools/packages.txt" <<LIST
# package   groups      probe
present     build,test  /bin/sh
absent-one  build       /nonexistent/one
absent-two  test        /nonexistent/two
by-command  test        false
LIST
# A PATH with apt-get (which must never run) and the basic tools, but no sudo.
printf '#!/bin/sh\necho ran >> "%s/apt-get-ran"\n' "$work" > "$work/bin/apt-get"
chmod +x "$work/bin/apt-get"
for tool in bash sh awk sort grep id dirname cat false; do ln -s "$(command -v $tool)" "$work/bin/$tool"; done
chmod -R a+rX "$work"
chmod a+w "$work"

as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH="$work/bin" "$@"
  else
    env -i PATH="$work/bin" "$@"
  fi
}
run() {  # GROUP...: sets status and said
  status=0
  said=$(cd / && as_user "$work/tree/tools/install-deps.sh" "$@" 2>&1) || status=$?
}

run build
[ "$status" = 69 ] || fault "build: status $status, not 69"
grep -qx "  apt-get install --no-install-recommends absent-one" <<<"$said" || fault "build: no apt-get line for absent-one alone: $said"

run build test
grep -qx "  apt-get install --no-install-recommends absent-one absent-two by-command" <<<"$said" ||
  fault "build test: not every missing package in one line: $said"

sed -i '/absent\|by-command/d' "$work/tree/tools/packages.txt"
run build test
[ "$status" = 0 ] && [ -z "$said" ] || fault "nothing missing: status $status, said '$said'"

run bogus
[ "$status" = 64 ] || fault "an unknown group: status $status, not 64"

[ ! -e "$work/apt-get-ran" ] || fault "apt-get ran without root"
[ $faults -eq 0 ] && echo "install-deps without root or sudo: the apt-get line, status 69, nothing run"
exit $((faults > 0))
