#!/bin/sh
# The example systemd units, as installed with the package, checked by
# systemd-analyze verify: every key known, the socket's service found, the
# command there to run (the built morvisk in place of the installed one). The
# service as configured names the install's morvisk, BINDIR/morvisk.
#
#   service_units_test.sh EXAMPLES_FOLDER CONFIGURED_EXAMPLES BINDIR MORVISK
set -eu
examples=$1
configured=$2
bindir=$3
morvisk=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples/morvisk-door.socket" "$work/"
grep -qF "ExecStart=$bindir/morvisk --door " "$configured/morvisk-door@.service" ||
  { echo "FAIL: the service does not run $bindir/morvisk: $(grep ExecStart "$configured/morvisk-door@.service")"; exit 1; }
# Quoted for systemd, escaped for sed: the build may be in a folder with spaces.
escaped=$(printf '"%s"' "$morvisk" | sed 's/[#&\\]/\\&/g')
installed=$(printf '%s' "$bindir/morvisk" | sed 's/[#&\\.]/\\&/g')
sed "s#^ExecStart=$installed #ExecStart=$escaped #" "$configured/morvisk-door@.service" > "$work/morvisk-door@.service"
# The manual page the units name is the build's, checked with the manual pages.
if ! out=$(systemd-analyze verify --man=no "$work/morvisk-door.socket" "$work/morvisk-door@.service" 2>&1); then
  echo "FAIL: systemd-analyze verify: $out"
  exit 1
fi
if [ -n "$out" ]; then
  echo "FAIL: systemd-analyze verify warns: $out"
  exit 1
fi
# The drop file the service reads is one the door takes.
"$morvisk" --door "$examples/door32.sys" --dir "$work" --reply-wait 0 < /dev/null > /dev/null 2> "$work/log" || true
grep -q 'called: "telnet caller"' "$work/log" || { echo "FAIL: the example drop file: $(cat "$work/log")"; exit 1; }
echo "the example units verify"
