#!/usr/bin/env bash
# Installs with apt-get what this machine lacks of the package groups named
# (tools/packages.txt says which packages each group holds). Where it cannot
# install (neither root nor sudo, or no apt-get), it prints the command to run
# and stops with status 69.
#
#   tools/install-deps.sh GROUP...      e.g. tools/install-deps.sh build test
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
list="$top/tools/packages.txt"
[ $# -gt 0 ] || { echo "usage: tools/install-deps.sh GROUP... (groups: build test web dos deb windows fresh)" >&2; exit 64; }
known=$(awk '!/^#/ && NF { n = split($2, g, ","); for (i = 1; i <= n; i++) print g[i] }' "$list" | sort -u)
for group in "$@"; do
  grep -qx "$group" <<<"$known" || { echo "install-deps: no group '$group' in tools/packages.txt" >&2; exit 64; }
done

missing=()
while read -r package groups probe; do
  case "$package" in ''|'#'*) continue ;; esac
  wanted=no
  for group in "$@"; do
    case ",$groups," in *",$group,"*) wanted=yes ;; esac
  done
  [ $wanted = yes ] || continue
  case "$probe" in
    /*) [ -e "$probe" ] && continue ;;
    *) (cd "$top" && $probe) >/dev/null 2>&1 && continue ;;
  esac
  missing+=("$package")
done < "$list"
[ ${#missing[@]} -eq 0 ] && exit 0

install="apt-get install --no-install-recommends ${missing[*]}"
if ! command -v apt-get >/dev/null; then
  echo "missing for $*: ${missing[*]}" >&2
  echo "these are Debian's package names; install their like with this system's package manager" >&2
  exit 69
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "missing for $*: ${missing[*]}" >&2
    echo "not root and no sudo here; as root, run:" >&2
    echo "  $install" >&2
    exit 69
  fi
  sudo="sudo"
fi
echo "installing for $*: ${missing[*]}"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
