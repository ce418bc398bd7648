#!/usr/bin/env bash
# make dist-windows: the zip holds the programs, the README, the licence and an
# example DOOR32.SYS with Windows line ends, and two runs give the same bytes.
#   dist_test.sh TOP WINDOWS_BUILD
set -eu
top=$1 build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$top/tools/make-dist-windows.sh" "$build" "$scratch/one" >/dev/null
"$top/tools/make-dist-windows.sh" "$build" "$scratch/two with a space" >/dev/null
zip=$(cd "$scratch/one" && ls -- *.zip)
cmp "$scratch/one/$zip" "$scratch/two with a space/$zip" || { echo "two runs gave different zips"; exit 1; }
(cd "$scratch/one" && sha256sum -c "$zip.sha256" >/dev/null) || { echo "the .sha256 does not match"; exit 1; }
python3 - "$scratch/one/$zip" <<'PY'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
names = {name.split("/", 1)[1] for name in archive.namelist()}
folder = archive.namelist()[0].split("/", 1)[0]
assert names >= {"morvisk.exe", "morvisk-replay.exe", "README.txt", "LICENSE.txt", "DOOR32.SYS"}, names
for text in ("README.txt", "LICENSE.txt", "DOOR32.SYS"):
    data = archive.read(folder + "/" + text)
    assert data.count(b"\n") == data.count(b"\r\n") > 0, text + " has no Windows line ends"
assert archive.read(folder + "/morvisk-replay.exe")[:2] == b"MZ"
PY
echo "$zip: the same bytes twice"
