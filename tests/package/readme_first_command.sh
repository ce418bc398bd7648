#!/usr/bin/env bash
# Prints the README's first command, the one a fresh Debian needs before make
# exists: in the README's blocks of commands, the first line that installs make
# with apt-get, as root types it (without a prompt or sudo). Exits 1 when there
# is none.
#
#   tests/package/readme_first_command.sh README
set -euo pipefail
command=$(awk '/^```/ { block = !block; next }
               block && /apt-get( -[^ ]+)* install/ && / make( |$)/ { print; exit }' "$1" |
          sed -E 's/^[$#] +//; s/^sudo +//')
[ -n "$command" ] || { echo "no line in a block of commands of $1 installs make with apt-get" >&2; exit 1; }
echo "$command"
