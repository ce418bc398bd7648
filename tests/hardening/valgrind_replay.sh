#!/usr/bin/env bash
# A complete run of morvisk-replay under Valgrind, every gate yes and every field
# typed into, with a dump and type-ahead: no memory error and no leak.
set -eu
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cat >"$work/keys" <<'KEYS'
Sample<Enter>17<Enter>ab<Enter>Norway<Enter>Jane Doe<Enter>555-0100<Enter>555-0199<Enter>jane@example.org<Enter>
yAnsi<Enter>4<Enter>{yBoard one<Enter>}Board two<Enter>Board three<BS><BS><Enter>
yasm<Enter>demos<Enter>10<Enter>YRg<Enter>2<Enter>yThe Board<Enter>555-0123<Enter>Vesk<Enter>more<Enter>
KEYS
status=0
valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
  "$replay" --dir "$work/run" --dump "$work/dump" "$work/keys" >"$work/out" 2>"$work/valgrind" || status=$?
cat "$work/valgrind"
[ "$status" -eq 0 ] || { echo "morvisk-replay under Valgrind ended with status $status"; exit 1; }
[ -f "$work/run/ab-app.nfo" ] || { echo "the run wrote no application file"; exit 1; }
grep -q '^end 0$' "$work/dump" || { echo "the run did not complete"; exit 1; }
echo "clean under Valgrind"
