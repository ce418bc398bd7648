#!/usr/bin/env bash
# Makes morvisk-VERSION-windows-x86_64.zip of the Windows build (make windows) and
# its .sha256 beside it, in OUT: the programs stripped, the Windows README, the
# licence and an example DOOR32.SYS with Windows line ends. Every entry is dated
# by debian/changelog, in one order and with one mode, and the programs carry no
# link time, so the same sources give the same bytes.
#
#   tools/make-dist-windows.sh WINDOWS_BUILD [OUT]      (OUT: the current folder unless given)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
out=$(mkdir -p "${2:-.}" && cd "${2:-.}" && pwd)
version=$("$top/tools/version.sh")
epoch=$("$top/tools/release-epoch.sh")
name="morvisk-$version-windows-x86_64"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
programs=0
for program in src/platform/console/morvisk.exe src/platform/replay/morvisk-replay.exe; do
  [ -f "$build/$program" ] || continue
  SOURCE_DATE_EPOCH=$epoch x86_64-w64-mingw32-strip -o "$stage/$name/$(basename "$program")" "$build/$program"
  programs=$((programs + 1))
done
[ $programs -gt 0 ] || { echo "no Windows programs in $build: make windows first" >&2; exit 2; }
sed 's/$/\r/' "$top/docs/windows/README.txt" > "$stage/$name/README.txt"
sed 's/$/\r/' "$top/LICENSE" > "$stage/$name/LICENSE.txt"
cp "$top/tests/support/example.keys" "$stage/$name/example.keys"
cp "$top/docs/windows/DOOR32.SYS" "$stage/$name/DOOR32.SYS"

python3 - "$stage" "$name" "$epoch" "$out/$name.zip" <<'PY'
import os, sys, time, zipfile
stage, name, epoch, zip_path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
date = time.gmtime(epoch)[:6]
with zipfile.ZipFile(zip_path + ".part", "w") as archive:
    for entry in sorted(os.listdir(os.path.join(stage, name))):
        info = zipfile.ZipInfo(name + "/" + entry, date_time=date)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0  # MS-DOS: no Unix owner or mode in the archive
        info.external_attr = 0x20  # the archive attribute, as Windows' own zip sets
        with open(os.path.join(stage, name, entry), "rb") as f:
            archive.writestr(info, f.read(), compresslevel=9)
os.replace(zip_path + ".part", zip_path)
PY
(cd "$out" && sha256sum "$name.zip" > "$name.zip.sha256")
echo "$out/$name.zip"
cat "$out/$name.zip.sha256"
