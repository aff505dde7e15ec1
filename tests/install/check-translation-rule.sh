#!/bin/sh
# The compiled translations (.qm) have one rule, in one target: two targets
# holding it would run lrelease on the same file at once in a parallel build.
# Reads the Makefile generator's per-target rules; other generators are skipped.
# Usage: check-translation-rule.sh BUILD_DIR
set -eu
build=$1
. "$(dirname "$0")/check-tree.sh"

[ -f "$build/CMakeFiles/Makefile2" ] || { echo "not a Makefile build: nothing to check"; exit 0; }
# The targets of this configuration (a folder of an old one may be left behind).
targets=$(sed -n 's|^# Target rules for target \(.*\.dir\)$|\1|p' "$build/CMakeFiles/Makefile2")
[ -n "$targets" ] || fail "no targets in $build/CMakeFiles/Makefile2"
holders=""
for target in $targets; do
    if grep -Eq '^[^#[:space:]]*\.qm:' "$build/$target/build.make"; then
        holders="$holders $target"
    fi
done
[ -n "$holders" ] || fail "no target makes a .qm file"
[ "$(echo "$holders" | wc -w)" -eq 1 ] || fail "more than one target holds the .qm rule:$holders"
echo "the .qm files are made by$holders alone"
