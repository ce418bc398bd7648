#!/usr/bin/env bash
# Makes the release tarball morvisk-VERSION.tar.gz of the source tree (the files
# tools/source-files.sh lists, and their list as MANIFEST) and
# morvisk-VERSION.tar.gz.sha256 beside it, in OUT. The tarball builds, tests and
# packages with no .git. Its files are dated by debian/changelog, owned by root
# and readable to all whatever the umask of the checkout, so the same tree gives
# the same bytes.
#
#   tools/make-dist.sh [OUT]      (the current folder unless given)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
version=$("$top/tools/version.sh")
epoch=$("$top/tools/release-epoch.sh")
name="morvisk-$version"

# The tarball's own list of its files, MANIFEST, goes in last: an unpacked release
# knows its files by it, as a clone knows them by git.
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
"$top/tools/source-files.sh" | { grep -zvx MANIFEST || true; } > "$files/list"
if LC_ALL=C grep -zqP '\n' "$files/list"; then
  echo "make-dist: a file name holds a line break, which MANIFEST cannot list" >&2
  exit 2
fi
tr '\0' '\n' < "$files/list" > "$files/MANIFEST"
pack() { tar --transform "s,^,$name/," --sort=name --format=gnu --mtime="@$epoch" \
           --owner=0 --group=0 --numeric-owner --mode=a+rX,go-w "$@"; }
(cd "$top" && pack --null -T "$files/list" -cf "$files/tar")
(cd "$files" && pack --mode=0644 -rf tar MANIFEST)
gzip -9n < "$files/tar" > "$out/$name.tar.gz"
(cd "$out" && sha256sum "$name.tar.gz" > "$name.tar.gz.sha256")
echo "$out/$name.tar.gz"
cat "$out/$name.tar.gz.sha256"
