#!/bin/sh
# The README's "Building elsewhere" apt-get line names exactly the packages of
# scripts/debian-packages-run.txt, the list `make run` installs from, in its
# order: one list, so that the line lacks nothing configure needs.
# Usage: check-building-elsewhere.sh SOURCE_DIR
set -eu
source=$1
# As scripts/check-fresh-debian reads it.
line=$(sed -n '/^## Building elsewhere/,/^## /s/^sudo apt-get install //p' "$source/README.md")
[ -n "$line" ] || { echo "FAIL: no apt-get line in the README's Building elsewhere" >&2; exit 1; }
list=$(sed 's/#.*//' "$source/scripts/debian-packages-run.txt" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//')
if [ "$line" != "$list" ]; then
    echo "FAIL: the README's Building elsewhere line and scripts/debian-packages-run.txt differ" >&2
    echo "  README: $line" >&2
    echo "  list:   $list" >&2
    exit 1
fi
echo "Building elsewhere names the $(echo "$list" | wc -w) packages of debian-packages-run.txt"
