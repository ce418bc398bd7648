#!/usr/bin/env bash
# The web page's figures in headless Chromium, with the scrollbars visitors have:
# a complete run beside its pauses; at 1280x720 and at 2560x1440 @2, key to
# changed pixels and the browser's CPU and long tasks while a key is awaited; the
# time to the first field on Chromium's Slow 3G, served as files and compressed;
# and the bytes of the page.
#
#   bench/run_web_bench.sh [LATENCY_KEYS]     (BUILD=folder, default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
make -C "$root" --no-print-directory web WEB_BUILD="$build/web-build" WEB_OUT="$build/web" >/dev/null
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target morvisk-replay >/dev/null
export WEB_NODE=$build/web-node
"$root/tests/web/install_playwright.sh" "$WEB_NODE"
node "$root/bench/web/web_bench.mjs" "$build/web" "$build/src/platform/replay/morvisk-replay" "${1:-200}"
