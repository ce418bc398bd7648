#!/usr/bin/env bash
# Runs the whole suite, as the README's `make test` does, in a fresh build folder
# N times in a row, optionally on a few CPUs only and beside stress-ng's CPU, I/O
# and memory workers, and reports each run's result and the tests that failed. A
# fresh folder has no ctest cost data, so the tests start in no learnt order.
# Everything runs under nice (and the stress under idle I/O priority), so the load
# falls on this suite more than on the machine's other users.
#
#   bench/suite_under_load.sh [-n RUNS] [-c CPUS] [-j JOBS] [-s WORKERS] [-k] [-o FOLDER]
#     -n RUNS     runs in a row (default 20)
#     -c CPUS     pin the suite and the stress to these CPUs (taskset -c), e.g. 0,1
#     -j JOBS     tests and compiles at once (default: the CPUs' count)
#     -s WORKERS  stress-ng workers of each kind beside the suite (default 0: none)
#     -k          keep going after a failure (default: stop at the first)
#     -o FOLDER   where the build folders and logs go (default: a fresh one in /tmp)
#
# Prints one line per run and a summary; exits 1 when any run failed. A failed
# run's build folder and log are kept; a passing run's folder is removed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=20 cpus="" jobs="" workers=0 keep_going=0 out=""
while getopts "n:c:j:s:ko:" option; do
  case $option in
    n) runs=$OPTARG ;;
    c) cpus=$OPTARG ;;
    j) jobs=$OPTARG ;;
    s) workers=$OPTARG ;;
    k) keep_going=1 ;;
    o) out=$OPTARG ;;
    *) sed -n '2,18p' "$0" >&2; exit 64 ;;
  esac
done
out=${out:-$(mktemp -d /tmp/morvisk-suite-XXXXXX)}
mkdir -p "$out"
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
jobs=${jobs:-$("${pin[@]}" nproc)}

stress=""
cleanup() { [ -n "$stress" ] && kill "$stress" 2>/dev/null && wait "$stress" 2>/dev/null; true; }
trap cleanup EXIT
if [ "$workers" -gt 0 ]; then
  command -v stress-ng >/dev/null || { echo "stress-ng is not installed (tools/install-deps.sh)" >&2; exit 2; }
  # CPU, disk writes with syncs, memory and scheduler churn, at the lowest priority.
  "${pin[@]}" nice -n 19 ionice -c 3 stress-ng --cpu "$workers" --hdd "$workers" --hdd-bytes 64M \
    --vm "$workers" --vm-bytes 128M --switch "$workers" --temp-path "$out" --timeout 0 \
    >"$out/stress.log" 2>&1 &
  stress=$!
fi

commit=$(git -C "$root" rev-parse --short HEAD)
echo "suite of $commit, $runs runs, jobs $jobs${cpus:+, CPUs $cpus}, stress workers $workers; folder $out"
failed=0
for run in $(seq "$runs"); do
  build=$out/build-$run log=$out/run-$run.log
  start=$(date +%s)
  if "${pin[@]}" nice -n 5 make -C "$root" test BUILD="$build" JOBS="$jobs" >"$log" 2>&1; then
    result=passed
    rm -rf "$build"
  else
    result=FAILED
    failed=$((failed + 1))
  fi
  seconds=$(($(date +%s) - start))
  tests=$(sed -n 's/^.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\)$/\1 of \2 tests failed/p' "$log" | tail -1)
  names=""
  [ -f "$build/Testing/Temporary/LastTestsFailed.log" ] &&
    names=$(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')
  printf 'run %2d: %-6s %4d s  %s%s\n' "$run" "$result" "$seconds" "${tests:-no test summary (see $log)}" \
    "${names:+: $names}"
  [ "$result" = passed ] && rm -f "$log"
  [ "$result" = FAILED ] && [ $keep_going -eq 0 ] && break
done
echo "$failed of $run runs failed"
[ $failed -eq 0 ]
