#!/usr/bin/env bash
# Runs morvisk-replay on every key script of a corpus folder, as a user would.
# A script that does not parse must end with status 125 and a message on
# standard error; no script may end the tool by a signal.
set -u
replay=$1
corpus=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
count=0
for script in "$corpus"/*; do
  count=$((count + 1))
  mkdir -p "$work/run"
  timeout -s KILL 20 "$replay" --dir "$work/run" "$script" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  rm -rf "$work/run"
  if [ $status -ge 126 ] && [ $status -ne 150 ] && [ $status -ne 255 ]; then
    echo "$(basename "$script"): ended with status $status"; failures=$((failures + 1))
  elif [ $status -eq 125 ] && ! grep -q . "$work/err"; then
    echo "$(basename "$script"): status 125 without a message"; failures=$((failures + 1))
  elif [ $status -ne 125 ] && grep -q . "$work/err"; then
    echo "$(basename "$script"): a message without status 125: $(head -c 200 "$work/err")"; failures=$((failures + 1))
  fi
done
echo "$count scripts, $failures failures"
[ $count -gt 0 ] && [ $failures -eq 0 ]
