#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a set time, all at once, starting from the corpus in
# tests/fuzz/corpus. Prints, per target, the executions and the findings; exits 1
# when any target found something. New inputs go to a scratch corpus, never into
# the repository; findings are kept under the build folder's findings/.
#
#   bench/fuzz.sh [SECONDS] [TARGET...]     (default: 600 seconds, every target)
#   FUZZ_BUILD=folder   the build folder (default: build-fuzz)
#   FUZZ_KEEP=folder    keep each target's scratch corpus in folder/TARGET
# Exits 77 when clang++ cannot link a libFuzzer target here (no clang, or no
# fuzzer runtime), which the suite's short runs report as a skip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if ! "$root/tools/fuzzer-links.sh" clang++; then
  echo "skipped: clang++ cannot link a libFuzzer target (clang, libclang-rt-dev)"
  exit 77
fi
seconds=${1:-600}
shift || true
build=${FUZZ_BUILD:-$root/build-fuzz}
corpus=$root/tests/fuzz/corpus

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in "$corpus"/*/; do targets+=("$(basename "$folder")"); done
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
    -DMORVISK_FUZZ=ON -DMORVISK_TEST_GROUPS=fuzz >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log"; exit 2; }
else
  # Configured again, so that a fuzz target added since is known to the build.
  cmake "$build" >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 2; }
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >"$build/fuzz-build.log" 2>&1 ||
  { tail -50 "$build/fuzz-build.log"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  # Findings abort the run of their target (that is the finding); the others go on.
  (set +e; cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$build/tests/fuzz/fuzz_$target" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$work/$target" "$corpus/$target" \
    >"$work/$target.log" 2>&1; echo $? >"$work/$target.status") &
done
wait

printf '%-12s %12s %10s %8s  %s\n' target executions exec/s corpus findings
found=0
for target in "${targets[@]}"; do
  log=$work/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(sed -n 's/.*#[0-9]*.*corp: \([0-9]*\)\/.*/\1/p' "$log" | tail -1)
  status=$(cat "$work/$target.status")
  findings=none
  if [ "$status" != 0 ]; then
    found=1
    findings="status $status: $(grep -m1 -E 'FINDING|ERROR: |SUMMARY|runtime error' "$log" || echo see log)"
    cp "$log" "$build/findings/$target.log"
  fi
  printf '%-12s %12s %10s %8s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "${units:-?}" "$findings"
  if [ -n "${FUZZ_KEEP:-}" ]; then mkdir -p "$FUZZ_KEEP" && cp -r "$work/$target" "$FUZZ_KEEP/"; fi
done
[ $found -eq 0 ] || echo "findings and logs: $build/findings/"
exit $found
