#!/usr/bin/env bash
# The Windows programs' figures: their sizes as built and as the zip holds them
# (stripped), the imports, a whole morvisk-replay run of the example under wine
# (with one wine server, as the tests run it) beside the Linux build's, and
# morvisk.exe's time to its first frame and to the form's first field, and a
# complete door call at 9600 bit/s, the Windows door's beside the Linux door's.
#
#   bench/run_windows_bench.sh     (BUILD=folder, default build; WINDOWS_BUILD, default build/windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
windows=${WINDOWS_BUILD:-$root/build/windows}
make -C "$root" --no-print-directory windows WINDOWS_BUILD="$windows" >/dev/null
cmake --build "$build" -j "$(nproc)" --target morvisk morvisk-replay >/dev/null
work=$(mktemp -d)
prefix=$work/wine-prefix
wine="python3 $root/tests/windows/wine.py $prefix"
trap '$wine stop; rm -rf "$work"' EXIT

echo "== sizes (bytes): as built, stripped"
for program in "$windows"/src/platform/*/*.exe; do
  x86_64-w64-mingw32-strip -o "$work/stripped.exe" "$program"
  printf '%-24s %10d %10d\n' "$(basename "$program")" "$(stat -c %s "$program")" "$(stat -c %s "$work/stripped.exe")"
done
"$root/tests/windows/check_imports.sh" "$windows"/src/platform/*/*.exe

echo "== morvisk-replay on the example: Linux, then Windows under wine"
$wine start
mkdir "$work/linux" "$work/windows"
hyperfine --warmup 3 --shell=none \
  "$build/src/platform/replay/morvisk-replay --dir $work/linux $root/tests/support/example.keys" \
  "env WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/wine64 $windows/src/platform/replay/morvisk-replay.exe --dir $work/windows $root/tests/support/example.keys"

echo "== morvisk.exe under wine on a pseudo-terminal: its first frame, and the form at its first field"
/usr/bin/python3 "$root/bench/windows/first_frame.py" "$windows/src/platform/console/morvisk.exe" "$prefix" 10

echo "== the door at 9600 bit/s: Linux, then morvisk.exe --door under wine started by a Windows board (goal: ratio <= 1.2)"
python3 "$root/bench/windows/door_bench.py" "$build/src/platform/entry/morvisk" "$build/src/platform/replay/morvisk-replay" \
  "$windows/src/platform/console/morvisk.exe" "$windows/tests/windows/door_board.exe" "$prefix" 9600
