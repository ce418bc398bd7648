#!/usr/bin/env bash
# The program's folders depend downward, never on each other both ways: each may
# include its own headers, the folders listed beside it and platform/platform.h,
# and nothing else of src/. A folder that is not listed fails until it is placed.
set -u
top=$1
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
  while IFS= read -r included; do
    target=${included%%/*}
    case " $folder ${may_include[$folder]} " in
      *" $target "*) continue ;;
    esac
    [ "$included" = platform/platform.h ] && continue
    echo "src/$relative includes $included: $folder may not depend on $target"
    status=1
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$top/src" \( -name '*.cpp' -o -name '*.h' \) -not -path "$top/src/platform/*" | sort)
echo "$count core files checked against their layers"
[ "$count" -gt 0 ] || status=1
exit $status
