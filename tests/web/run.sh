#!/usr/bin/env bash
# Runs the browser tests, with playwright-core installed beside the page (in
# PAGE_DIR/../web-node, or WEB_NODE when set) from the lock file.
#   tests/web/run.sh PAGE_DIR MORVISK_REPLAY [SCENARIO...] [--screenshot FILE]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
export WEB_NODE=${WEB_NODE:-$(cd "$1/.." && pwd)/web-node}
"$here/install_playwright.sh" "$WEB_NODE"
exec node "$here/browser_test.mjs" "$@"
