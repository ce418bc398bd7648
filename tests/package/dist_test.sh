#!/usr/bin/env bash
# The release tarball as a packager gets it: make dist's tarball and its SHA-256;
# unpacked where there is no .git, make deb works, twice, in different folders
# (the second's path with a space and letters outside ASCII) at different times
# with another umask, locale and time zone, and gives the same bytes both times;
# lintian, pedantic, has nothing to say of them; the package's manual pages name
# only paths that it holds; a clone's tarball holds what git tracks and an
# unpacked tree, built in, makes the very same tarball again, an application file
# and an editor's backup planted in either staying out.
#
#   tests/package/dist_test.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$("$top/tools/version.sh")
deb="morvisk_${version}_$(dpkg --print-architecture).deb"
work=$(mktemp -d "${TMPDIR:-/tmp}/morvisk-dist-XXXXXX")
trap 'rm -rf "$work"' EXIT
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

"$top/tools/make-dist.sh" "$work/dist" >/dev/null
tarball="$work/dist/morvisk-$version.tar.gz"
(cd "$work/dist" && sha256sum --check --quiet "morvisk-$version.tar.gz.sha256") || fault "the SHA-256 file does not match"

# make deb in a fresh unpacking of the tarball under FOLDER, in the environment given.
package() {
  local folder=$1
  shift
  mkdir -p "$folder"
  tar -xzf "$tarball" -C "$folder"
  local tree="$folder/morvisk-$version"
  [ ! -e "$tree/.git" ] || fault "the tarball holds .git"
  if ! (cd "$tree" && env "$@" make deb INSTALL_DEPS=no JOBS=2) >"$folder/make-deb.log" 2>&1; then
    tail -30 "$folder/make-deb.log"
    fault "make deb failed in the unpacked tarball under $folder"
  fi
}
package "$work/first"
tags=$(grep -E '^[EWIPX]: ' "$work/first/make-deb.log" || true)
[ -z "$tags" ] || fault "lintian --pedantic on the source and binary packages: $tags"
package "$work/second/Vesk form ü" LC_ALL=C.UTF-8 TZ=Pacific/Kiritimati sh -c 'umask 002; exec "$@"' umask
first="$work/first/morvisk-$version/$deb"
second="$work/second/Vesk form ü/morvisk-$version/$deb"
if [ -f "$first" ] && [ -f "$second" ] && ! cmp -s "$first" "$second"; then
  fault "two builds from one tarball differ"
  if command -v diffoscope >/dev/null; then diffoscope "$first" "$second" | head -60; fi
fi

if [ -f "$first" ]; then
  dpkg-deb -x "$first" "$work/contents"
  for page in "$work"/contents/usr/share/man/man1/*.gz; do
    for path in $(zcat "$page" | sed 's/\\-/-/g' | grep -o '/usr/[A-Za-z0-9_./+-]*[A-Za-z0-9_]' | sort -u); do
      [ -e "$work/contents$path" ] || fault "$(basename "$page") names $path, which the package does not hold"
    done
  done
fi

# Files that merely lie in a tree stay out of its tarball: an application a run
# wrote (a real name, a phone number) and an editor's backup.
plant() { printf 'RealName: Jane Doe\r\nVoice: 555-0100\r\n' > "$1/ab-app.nfo"; cp "$1/README.md" "$1/README.md~"; }
planted() { tar -tzf "$1" | grep -E '/(ab-app\.nfo|README\.md~)$' || true; }

# In a clone, the files git tracks and MANIFEST, nothing else.
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git clone -q "$top" "$work/clone"
  cp "$top"/tools/{make-dist,source-files,version}.sh "$work/clone/tools/"  # the tools as they are, not as committed
  plant "$work/clone"
  (cd "$work/clone" && tools/make-dist.sh "$work/clone-dist") >/dev/null
  clone_tarball="$work/clone-dist/morvisk-$version.tar.gz"
  [ -z "$(planted "$clone_tarball")" ] || fault "untracked files in a clone's tarball: $(planted "$clone_tarball")"
  diff <({ git -C "$work/clone" ls-files -z | tr '\0' '\n'; echo MANIFEST; } | sed "s,^,morvisk-$version/," | LC_ALL=C sort) \
       <(tar -tzf "$clone_tarball" | LC_ALL=C sort) >/dev/null ||
    fault "a clone's tarball holds other files than git tracks and MANIFEST"
fi

# In the unpacked release, built in and planted in, the files its MANIFEST lists:
# the very same tarball again.
plant "$work/first/morvisk-$version"
(cd "$work/first/morvisk-$version" && tools/make-dist.sh "$work/again") >/dev/null
cmp -s "$tarball" "$work/again/morvisk-$version.tar.gz" || fault "the unpacked tree, built in, makes another tarball"

[ $faults -eq 0 ] && echo "the release tarball packages alike twice: $(sha256sum "$first" | cut -c1-16)..."
exit $((faults > 0))
