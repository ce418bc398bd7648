#!/usr/bin/env bash
# Builds the Debian package morvisk_VERSION_ARCH.deb with dpkg-buildpackage in a
# copy of the source tree under WORK, so the tree itself stays clean, then checks
# it with lintian and puts it in the current folder.
#
#   tools/make-deb.sh WORK
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
version=$(sed -n 's/^project(morvisk VERSION \([^ )]*\).*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt's project()" >&2; exit 2; }
arch=$(dpkg --print-architecture)
source="$work/morvisk-$version"

rm -rf "$source" "$work"/morvisk_* "$work"/morvisk-dbgsym_*
mkdir -p "$source"
# What git knows of (tracked, or new and not ignored), so no build folder comes along.
(cd "$top" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf -) | tar -xf - -C "$source"

# The one version is project()'s: the changelog is written from it, dated by the
# last commit so that the same tree builds the same package.
date=$(cd "$top" && git log -1 --format=%cD 2>/dev/null || date -R)
maintainer=$(sed -n 's/^Maintainer: //p' "$source/debian/control")
cat > "$source/debian/changelog" <<CHANGELOG
morvisk ($version) unstable; urgency=medium

  * Morvisk $version, built from its own source tree.

 -- $maintainer  $date
CHANGELOG

(cd "$source" && dpkg-buildpackage -b -us -uc) > "$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; echo "dpkg-buildpackage failed; the whole log is $work/build.log" >&2; exit 1; }
deb="morvisk_${version}_${arch}.deb"
cp "$work/$deb" .
echo "lintian:"
lintian --fail-on error --info "$work/morvisk_${version}_${arch}.changes" || exit 1
ls -l "$deb"
