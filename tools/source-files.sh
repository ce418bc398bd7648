#!/usr/bin/env bash
# Prints, NUL-separated and sorted, the files of the source tree, relative to its
# top: in a git checkout what git knows of (tracked, or new and not ignored);
# in an unpacked release tarball every file but what a build leaves, by the same
# patterns as .gitignore. A package and a release tarball take these files alone.
#
#   tools/source-files.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done
else
  find . \( -path './build*' -o -path ./tests/web/node_modules -o -path ./.git -o -name __pycache__ \
            -o -path './morvisk_*.deb' -o -path './morvisk-*.tar.gz*' -o -path ./MORVISK.COM -o -name '*.o' \) -prune \
       -o \( -type f -o -type l \) -printf '%P\0'
fi | LC_ALL=C sort -z
