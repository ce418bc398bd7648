#!/usr/bin/env bash
# Builds the Debian package morvisk_VERSION_ARCH.deb and its source package with
# dpkg-buildpackage in an unpacked release tarball under WORK, so the tree itself
# stays clean, then checks both with lintian and puts the package in the current
# folder. Works alike in a git checkout and in an unpacked release tarball. The package is dated by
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

rm -rf "$source" "$work"/morvisk_* "$work"/morvisk-dbgsym_* "$work"/morvisk-*.tar.gz*
# From the release tarball of the tree, so the package, its source package and
# a release hold the same files.
"$top/tools/make-dist.sh" "$work" >/dev/null
tar -xzf "$work/morvisk-$version.tar.gz" -C "$work"

export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-parallel=${JOBS:-$(nproc)}}
(cd "$source" && dpkg-buildpackage -us -uc) > "$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log"; echo "dpkg-buildpackage failed; the whole log is $work/build.log" >&2; exit 1; }
deb="morvisk_${version}_${arch}.deb"
cp "$work/$deb" .
echo "lintian:"
# The source package and the binary one, every tag down to the pedantic shown
# (the release test wants none), by its name in its folder: lintian garbles a
# path with letters outside ASCII.
(cd "$work" && lintian --fail-on error,warning --info --pedantic "morvisk_${version}_${arch}.changes") || exit 1
ls -l "$deb"
