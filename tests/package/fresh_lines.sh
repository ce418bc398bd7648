# The fresh check's one line per step: what ran, and the seconds since START (an
# $EPOCHREALTIME, whose decimal sign is the locale's), after it.
#   line WHAT START [NOTE]
line() {
  local now=${EPOCHREALTIME//[!0-9]/} start=${2//[!0-9]/}
  local tenths=$(((now - start) / 100000))
  printf 'fresh-check: %-52s %5d.%d s%s\n' "$1" $((tenths / 10)) $((tenths % 10)) "${3:+  $3}"
}
