#!/bin/sh
# Builds the Debian package into a scratch folder, checks it with lintian,
# unpacks it into a scratch root with dpkg-deb -x and checks its files and its
# dependencies.
# Usage: check-package.sh BUILD_DIR
set -eu
build=$1
. "$(dirname "$0")/check-tree.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; fail "cpack -G DEB"; }
set -- "$out"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one .deb in $out"
deb=$1

[ "$(dpkg-deb -f "$deb" Package)" = linecircle ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 fonts-dejavu-core; do
    echo "$depends" | tr ',' '\n' | grep -Eq "^ *$lib( |$)" || fail "Depends does not name $lib"
done

# Neither errors nor warnings, pedantic tags included; the rest is shown.
report=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges') ||
    true
echo "lintian --pedantic: ${report:-clean}"
if echo "$report" | grep -Eq '^(E|W): '; then
    fail "lintian has errors or warnings"
fi

dpkg-deb -x "$deb" "$out/root"
check_tree "$out/root/usr"

# Whatever names the version names the package's.
version=$(dpkg-deb -f "$deb" Version)
doc=$out/root/usr/share
gzip -dc "$doc/doc/linecircle/changelog.gz" | head -n1 | grep -q "^linecircle ($version) " ||
    fail "the changelog's latest entry is not version $version (packaging/changelog)"
for page in linecircle linecircle-trace; do
    gzip -dc "$doc/man/man1/$page.1.gz" | grep -q "^\.TH .* \"linecircle $version\"" ||
        fail "$page.1 does not name version $version"
done
grep -q "<release version=\"$version\"" "$doc/metainfo/linecircle.metainfo.xml" ||
    fail "the metainfo's releases lack version $version"
echo "package is complete"
