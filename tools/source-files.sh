#!/usr/bin/env bash
# Prints, NUL-separated and sorted, the files of the source tree, relative to its
# top: in a git checkout the files git tracks; in an unpacked release tarball the
# files its MANIFEST lists, and MANIFEST. Never a file that merely lies in the
# tree (an application a run wrote, an editor's backup, a build). A package and
# a release tarball take these files alone.
#
#   tools/source-files.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
  git ls-files -z --cached
elif [ -f MANIFEST ]; then
  { tr '\n' '\0' < MANIFEST; printf 'MANIFEST\0'; }
else
  echo "tools/source-files.sh: $(pwd) is neither a git checkout nor an unpacked release (no MANIFEST)," \
       "so which files are the tree's own is unknown" >&2
  exit 2
fi | while IFS= read -r -d '' file; do [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"; done |
  LC_ALL=C sort -z
