#!/usr/bin/env bash
# Makes the release tarball morvisk-VERSION.tar.gz of the source tree (the files
# tools/source-files.sh lists) and morvisk-VERSION.tar.gz.sha256 beside it, in
# OUT. The tarball builds, tests and packages with no .git. Its files are dated by
# debian/changelog, owned by root and readable to all whatever the umask of the
# checkout, so the same tree gives the same bytes.
#
#   tools/make-dist.sh [OUT]      (the current folder unless given)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-.}" && cd "${1:-.}" && pwd)
version=$("$top/tools/version.sh")
# The date of the changelog's first entry, the one dpkg-buildpackage uses.
released=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$top/debian/changelog" | head -1)
epoch=$(date -d "$released" +%s) || { echo "no date in debian/changelog's first entry" >&2; exit 2; }
name="morvisk-$version"

"$top/tools/source-files.sh" |
  (cd "$top" && tar --null -T - --transform "s,^,$name/," --sort=name --format=gnu --mtime="@$epoch" \
    --owner=0 --group=0 --numeric-owner --mode=a+rX,go-w -cf -) |
  gzip -9n > "$out/$name.tar.gz"
(cd "$out" && sha256sum "$name.tar.gz" > "$name.tar.gz.sha256")
echo "$out/$name.tar.gz"
cat "$out/$name.tar.gz.sha256"
