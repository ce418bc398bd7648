#!/usr/bin/env bash
# The fresh check's part inside its namespaces (tests/package/fresh_check.sh
# starts it as their first process): mounts what a booted Debian has, then runs
# the README's commands in ROOT as root, each on one line with its time.
#
#   tests/package/fresh_inside.sh ROOT DIR LOGS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$1
dir=$2
logs=$3
. "$here/fresh_lines.sh"

# What the kernel and systemd mount on a booted machine: /proc of this PID
# namespace, /sys, a /dev of its own with the devices the suite uses (FUSE for
# the FAT image, loop devices), a terminal instance of its own, /dev/shm and /run.
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount -t tmpfs -o mode=755,nosuid dev "$root/dev"
for device in null zero full random urandom tty fuse loop-control /dev/loop[0-9]*; do
  device=${device#/dev/}
  [ -e "/dev/$device" ] || continue
  touch "$root/dev/$device"
  mount --bind "/dev/$device" "$root/dev/$device"
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount -t tmpfs -o mode=755,nosuid,nodev run "$root/run"
mkdir -m 1777 "$root/run/lock"
hostname fresh-debian

# A root login's environment, with what this machine's caller passes on (CI,
# JOBS, proxies).
environment=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=xterm-256color
             PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
for name in CI JOBS http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  [ -z "${!name:-}" ] || environment+=("$name=${!name}")
done
# in_root COMMAND: the shell command COMMAND in the tree's folder in the root.
in_root() { chroot "$root" /usr/bin/env -i "${environment[@]}" /bin/bash -c "cd \"\$0\" && $1" "$dir"; }

failed=0
# report LOG WHAT START STATUS [NOTE]: the line of a command that started at
# START; when it failed, ctest's summary and the end of LOG after it.
report() {
  if [ "$4" -eq 0 ]; then
    line "$2" "$3" "${5:-}"
    return
  fi
  line "$2" "$3" "FAILED (status $4)"
  sed -n '/tests passed, .* failed out of/,$p' "$1" | head -60
  echo "--- the end of $1:"
  tail -40 "$1"
  failed=1
}
# step LOG WHAT COMMAND: runs COMMAND with no standard input, its output in LOG.
step() {
  local start=$EPOCHREALTIME status=0
  in_root "$3" </dev/null >"$logs/$1" 2>&1 || status=$?
  report "$logs/$1" "$2" "$start" $status
  return $status
}

# As the installer leaves a machine: the package lists fetched from its sources.
step 1-apt-update.log "apt-get update" "apt-get update" || exit 1

# The README's first command, which brings make.
first=$("$here/readme_first_command.sh" "$root$dir/README.md") || exit 1
step 2-first-command.log "$first" "DEBIAN_FRONTEND=noninteractive $first -y" || exit 1

# make run on a terminal of the root's own, as a user types at it.
start=$EPOCHREALTIME
if note=$(/usr/bin/python3 "$here/fresh_run.py" "$root/dev/pts/ptmx" "$logs/3-make-run.log" \
            chroot "$root" /usr/bin/env -i "${environment[@]}" /bin/bash -c 'cd "$0" && make run' "$dir"); then
  line "make run" "$start" "$note"
else
  line "make run" "$start" "FAILED: $note"
  failed=1
fi

# A missing package fails its tests every time; a test that fails once under a
# loaded machine and then passes alone is the suite's flake, which the suites
# outside report, not this machine's fault. So a few failed tests run once more,
# alone, and count only if they fail again.
start=$EPOCHREALTIME
status=0
in_root "make test" </dev/null >"$logs/4-make-test.log" 2>&1 || status=$?
failures=$(sed -n 's/.* tests passed, \([0-9]*\) tests* failed out of .*/\1/p' "$logs/4-make-test.log" | tail -1)
note=""
if [ $status -ne 0 ] && [ "${failures:-0}" -ge 1 ] && [ "$failures" -le 3 ] &&
   in_root "ctest --test-dir build --rerun-failed --output-on-failure" </dev/null >"$logs/5-rerun-failed.log" 2>&1; then
  note="$failures failed, then passed alone (flaky here, see 5-rerun-failed.log): $(
    in_root "cut -d: -f2- build/Testing/Temporary/LastTestsFailed.log" | paste -sd ' ')"
  status=0
fi
report "$logs/4-make-test.log" "make test" "$start" $status "$note"
if [ $status -eq 0 ]; then
  skipped=$(in_root "python3 tools/skipped-tests.py build/Testing/results.xml" 2>&1)
  if [ ! -f "$root$dir/build/Testing/results.xml" ] || [ -n "$skipped" ]; then
    echo "fresh-check: make test skipped tests (none may be):"
    echo "${skipped:-no build/Testing/results.xml}"
    failed=1
  fi
fi
cp "$root$dir/build/Testing/results.xml" "$root$dir/build/Testing/Temporary/LastTest.log" "$logs/" 2>/dev/null || true
exit $failed
