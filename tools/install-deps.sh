#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this machine
# lacks. Each line of tools/packages.txt is a Debian package and a file that shows
# it is installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r package probe; do
  case "$package" in ''|'#'*) continue ;; esac
  [ -e "$probe" ] || missing+=("$package")
done < "$here/packages.txt"
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
