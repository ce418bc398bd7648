#!/usr/bin/env bash
# The program's folders depend downward, never on each other both ways: each may
# include its own headers, the folders listed beside it and platform/platform.h,
# and nothing else of src/. A folder that is not listed fails until it is placed.
set -u
top=$1
. "$(dirname "$0")/includes.sh"
always=platform.h
declare -A may_include=(
  [text]=""
  [answers]="text"
  [screens]="text"
  [effects]="text"
  [fields]="answers text"
  [appfile]="answers text"
  [run]="answers appfile effects fields screens text"
)
status=0
count=0
while IFS= read -r file; do
  count=$((count + 1))
  relative=${file#"$top/src/"}
  folder=${relative%%/*}
  if [ -z "${may_include[$folder]+placed}" ]; then
    echo "not placed in the layers: src/$folder/"
    status=1
    continue
  fi
  check_includes "$file" "$folder" "src/$relative" || status=1
done < <(find "$top/src" \( -name '*.cpp' -o -name '*.h' \) -not -path "$top/src/platform/*" | sort)
echo "$count core files checked against their layers"
[ "$count" -gt 0 ] || status=1
exit $status
