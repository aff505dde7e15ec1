#!/bin/sh
# Installs the build into a scratch root (DESTDIR, prefix /usr) and checks it.
# Usage: check-install.sh BUILD_DIR
set -eu
build=$1
. "$(dirname "$0")/check-tree.sh"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$root.log" 2>&1 ||
    { cat "$root.log" >&2; rm -f "$root.log"; fail "cmake --install"; }
rm -f "$root.log"
check_tree "$root/usr"
[ -z "$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside the prefix"
echo "installed tree is complete"
