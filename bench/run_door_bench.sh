#!/usr/bin/env bash
# The door's figures on slow links (a relay at 2400, 9600 and 115200 bit/s): a
# complete run's wall time beside its pauses plus the time its bytes need, total
# bytes, and key-to-echo at 9600 bit/s.
#
#   bench/run_door_bench.sh [RATE...]     (BUILD=folder, default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target morvisk morvisk-replay >/dev/null
echo "== complete runs through a relay (goal: ratio <= 1.2), then key-to-echo"
python3 "$root/bench/door/door_bench.py" "$build/src/platform/entry/morvisk" \
  "$build/src/platform/replay/morvisk-replay" "$@"
