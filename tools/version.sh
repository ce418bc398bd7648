#!/bin/sh
# Prints the one version: CMakeLists.txt's project(), which --version, the manual
# pages, the package and the release tarball all carry.
sed -n 's/^project(morvisk VERSION \([^ )]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt" | grep . ||
  { echo "no version in CMakeLists.txt's project()" >&2; exit 2; }
