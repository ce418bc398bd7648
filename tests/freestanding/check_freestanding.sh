#!/usr/bin/env bash
# Compiles every core file as the DOS build does; fails on the first that will not.
set -u
top=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
count=0
while IFS= read -r file; do
  count=$((count + 1))
  if ! g++ -m16 -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables \
      -nostdlib -nostdinc++ -Os -Wall -Wextra -Werror -I"$top/src" -c "$file" -o "$out/x.o"; then
    echo "not freestanding: ${file#$top/}"
    status=1
  fi
done < <(find "$top/src" -name '*.cpp' -not -path "$top/src/platform/*" | sort)
echo "$count core files compiled freestanding"
[ "$count" -gt 0 ] || status=1
exit $status
