#!/usr/bin/env bash
# Builds the Debian package morvisk_VERSION_ARCH.deb with dpkg-buildpackage in a
# copy of the source tree under WORK, so the tree itself stays clean, then checks
# it with lintian and puts it in the current folder. Works alike in a git
# checkout and in an unpacked release tarball. The package is dated by
# debian/changelog (dpkg-buildpackage sets SOURCE_DATE_EPOCH from it), so the
# same tree gives the same bytes wherever and whenever it is built.
#
#   tools/make-deb.sh WORK
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "$1" && cd "$1" && pwd)
version=$("$top/tools/version.sh")
packaged=$(sed -n '1s/^morvisk (\([^)]*\)).*/\1/p' "$top/debian/changelog")
[ "$packaged" = "$version" ] ||
  { echo "debian/changelog is for $packaged, CMakeLists.txt's project() for $version: add a changelog entry" >&2; exit 2; }
arch=$(dpkg --print-architecture)
source="$work/morvisk-$version"

rm -rf "$source" "$work"/morvisk_* "$work"/morvisk-dbgsym_*
mkdir -p "$source"
"$top/tools/source-files.sh" | (cd "$top" && tar --null -T - -cf -) | tar -xf - -C "$source"

export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=${JOBS:-$(nproc)}}
(cd "$source" && dpkg-buildpackage -b -us -uc) > "$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; echo "dpkg-buildpackage failed; the whole log is $work/build.log" >&2; exit 1; }
deb="morvisk_${version}_${arch}.deb"
cp "$work/$deb" .
echo "lintian:"
# By its name in its folder: lintian garbles a path with letters outside ASCII.
(cd "$work" && lintian --fail-on error --info "morvisk_${version}_${arch}.changes") || exit 1
ls -l "$deb"
