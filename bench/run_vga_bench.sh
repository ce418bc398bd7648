#!/usr/bin/env bash
# The VGA picture's figures: one picture in each dot clock, one as a PNG, and a
# whole morvisk-replay --png run beside the same run without the picture.
#
#   bench/run_vga_bench.sh     (BUILD=folder, default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target morvisk-vga-bench morvisk-replay >/dev/null

echo "== one picture (goal: well inside a 16.7 ms animation frame)"
"$build/bench/vga/morvisk-vga-bench" --benchmark_min_time=0.5
echo "== morvisk-replay on the closing screen's keys, without and with --png"
replay=$build/src/platform/replay/morvisk-replay
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine --warmup 3 --shell=none \
  "$replay --dir $work $root/docs/closing.keys" \
  "$replay --dir $work --png $work/closing.png --png-time 1295 $root/docs/closing.keys"
