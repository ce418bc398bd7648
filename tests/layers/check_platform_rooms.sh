#!/usr/bin/env bash
# The platform's rooms depend downward: each may include its own headers, the
# rooms listed beside it (each placed above them, so no arrow runs back up), the
# seam platform/platform.h where it answers it, and of the program only what it
# names (a backend starts the program through run/). A room that is not listed
# fails until it is placed.
set -u
top=$1
. "$(dirname "$0")/includes.sh"
always=""
# Lowest first; a room may list only rooms above it in this list.
rooms=(codepage ecma48 files frames emulated keys vga ansi host replay terminal door web entry console dos)
declare -A may_include=(
  [codepage]=""
  [ecma48]=""
  [files]=""
  [frames]=""
  [emulated]="codepage ecma48 files platform.h run"
  [keys]="emulated"
  [vga]="emulated"
  [ansi]="emulated keys codepage frames ecma48"
  [host]="ansi emulated keys files"
  [replay]="ansi vga emulated keys codepage files"
  [terminal]="host ansi emulated keys codepage files"
  [door]="host ansi emulated keys codepage files"
  [web]="vga emulated keys codepage frames files"
  [entry]="terminal door ansi files"
  [console]="host ansi emulated keys codepage files door"  # morvisk.exe's entry: the console, or with --door the door
  [dos]="platform.h run"
)
status=0
declare -A placed=()
for room in "${rooms[@]}"; do
  for allowed in ${may_include[$room]}; do
    case $allowed in
      platform.h | run) ;;
      *) [ -n "${placed[$allowed]+yes}" ] || { echo "$room may include $allowed, which is not below it"; status=1; } ;;
    esac
  done
  placed[$room]=yes
done
count=0
while IFS= read -r file; do
  count=$((count + 1))
  relative=${file#"$top/src/platform/"}
  room=${relative%%/*}
  if [ "$room" = "$relative" ]; then
    # The seam itself: nothing of src/.
    if grep -q '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file"; then
      echo "src/platform/$relative includes a header of src/: the seam stands alone"
      status=1
    fi
    continue
  fi
  if [ -z "${may_include[$room]+placed}" ]; then
    echo "not placed among the platform's rooms: src/platform/$room/"
    status=1
    continue
  fi
  check_includes "$file" "$room" "src/platform/$relative" || status=1
done < <(find "$top/src/platform" \( -name '*.cpp' -o -name '*.h' \) | sort)
echo "$count platform files checked against their rooms"
[ "$count" -gt 0 ] || status=1
exit $status
