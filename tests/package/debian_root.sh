#!/usr/bin/env bash
# Prints the path of a tarball of a Debian root made by debootstrap: made once
# (about a minute, from the Debian mirror) and kept in MORVISK_ROOT_CACHE
# (/var/cache/morvisk/roots unless given) under the name of what it holds,
# SUITE-VARIANT-ARCH.tar. Its users unpack a fresh copy for each check, so a kept
# root is never changed; delete the file to make it again.
#
#   tests/package/debian_root.sh SUITE VARIANT
# VARIANT is debootstrap's: minbase (apt and the essential packages), or default
# (the base system of a Debian install: the packages of priority required and
# important). Needs root.
set -euo pipefail
suite=$1
variant=$2
arch=$(dpkg --print-architecture)
mirror=${MIRROR:-http://deb.debian.org/debian}
cache=${MORVISK_ROOT_CACHE:-/var/cache/morvisk/roots}
tarball="$cache/$suite-$variant-$arch.tar"
mkdir -p "$cache"
# Two checks that start at once make the root once.
exec 9>"$cache/.lock"
flock 9
if [ ! -f "$tarball" ]; then
  echo "making a $suite root ($variant) with debootstrap, once, into $cache" >&2
  made=$(mktemp -d "$cache/.making.XXXXXX")
  trap 'rm -rf --one-file-system "$made"' EXIT
  options=()
  [ "$variant" = default ] || options=(--variant="$variant")
  # In a mount namespace of its own, so that no mount of debootstrap's outlives it.
  unshare --mount --fork --kill-child -- \
    debootstrap "${options[@]}" "$suite" "$made/root" "$mirror" >"$made/debootstrap.log" 2>&1 ||
    { tail -20 "$made/debootstrap.log" >&2; exit 2; }
  tar -C "$made/root" --numeric-owner -cf "$made/root.tar" .
  mv "$made/root.tar" "$tarball"
fi
echo "$tarball"
