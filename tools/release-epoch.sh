#!/bin/sh
# Prints the release's date in seconds since 1970: that of debian/changelog's first
# entry, the one dpkg-buildpackage uses, which dates every file of a release.
released=$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$(dirname "$0")/../debian/changelog" | head -1)
date -d "$released" +%s 2>/dev/null || { echo "no date in debian/changelog's first entry" >&2; exit 2; }
