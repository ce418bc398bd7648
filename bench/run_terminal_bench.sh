#!/usr/bin/env bash
# The terminal front end's figures: a complete run through a pseudo-terminal
# (time beside its pauses, bytes, peak memory), CPU while waiting for a key,
# key-to-echo latency beside cat, and frame bytes beside a naive renderer that
# repaints every cell of every frame.
#
#   bench/run_terminal_bench.sh [LATENCY_KEYS]     (BUILD=folder, default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target morvisk morvisk-frame-bytes >/dev/null

echo "== through a pseudo-terminal (goals: ratio <= 1.02, 0 ticks, p99 <= 2 x cat's, <= 4 MiB)"
python3 "$root/bench/terminal/pty_bench.py" "$build/src/platform/entry/morvisk" "${1:-2000}"
echo "== frame bytes beside a naive renderer (goal: ratio <= 0.25)"
for mode in truecolour 256 16 16-palette linux bbs bbs-palette; do
  "$build/bench/terminal/morvisk-frame-bytes" "$mode"
done
