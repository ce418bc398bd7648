#!/usr/bin/env bash
# The web page's figures in headless Chromium: a complete run beside its pauses,
# key to changed pixels, the work while a key is awaited, and the bytes of the page.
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
