# The fresh check's one line per step: what ran, and the seconds since START (an
# $EPOCHREALTIME), after it.
#   line WHAT START [NOTE]
line() {
  local now=${EPOCHREALTIME/./} start=${2/./}
  local tenths=$(((now - start) / 100000))
  printf 'fresh-check: %-52s %5d.%d s%s\n' "$1" $((tenths / 10)) $((tenths % 10)) "${3:+  $3}"
}
