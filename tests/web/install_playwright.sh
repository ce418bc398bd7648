#!/usr/bin/env bash
# Installs playwright-core from tests/web's lock file into DIR/node_modules, once
# for each change of the lock file: into a build folder, never into the source
# tree, which may be read-only.   tests/web/install_playwright.sh DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
mkdir -p "$dir"
if [ ! -d "$dir/node_modules/playwright-core" ] || ! cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then
  cp "$here/package.json" "$here/package-lock.json" "$dir/"
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
