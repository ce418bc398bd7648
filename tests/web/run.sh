#!/usr/bin/env bash
# Runs the browser tests, installing playwright-core from the lock file first when
# it is missing.  tests/web/run.sh PAGE_DIR MORVISK_REPLAY [SCENARIO...] [--screenshot FILE]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node "$here/browser_test.mjs" "$@"
