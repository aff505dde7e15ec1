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
cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>"$out/cpack.err" ||
    { cat "$out/cpack.log" "$out/cpack.err" >&2; fail "cpack -G DEB"; }
[ "$(find "$out" -maxdepth 1 -name '*.deb' | wc -l)" -eq 2 ] ||
    fail "expected two packages in $out: $(ls "$out")"
set -- "$out"/linecircle_*.deb
[ -f "$1" ] || fail "no linecircle_*.deb in $out"
deb=$1
set -- "$out"/linecircle-dbgsym_*.deb
[ -f "$1" ] || fail "no linecircle-dbgsym_*.deb in $out"
ddeb=$1

[ "$(dpkg-deb -f "$deb" Package)" = linecircle ] || fail "package name"
# A package that names no maintainer says so on stderr, one that names one does not.
if [ "$(dpkg-deb -f "$deb" Maintainer)" = "No maintainer given <nobody@maintainer-unset.invalid>" ]; then
    grep -q 'the package names no maintainer' "$out/cpack.err" ||
        fail "cpack did not say on stderr that the package names no maintainer"
else
    ! grep -q 'the package names no maintainer' "$out/cpack.err" ||
        fail "cpack says the package names no maintainer, but it names $(dpkg-deb -f "$deb" Maintainer)"
fi
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 fonts-dejavu-core; do
    echo "$depends" | tr ',' '\n' | grep -Eq "^ *$lib( |$)" || fail "Depends does not name $lib"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-translations-l10n ] ||
    fail "Recommends does not name qt6-translations-l10n"

# Neither errors nor warnings, pedantic tags included; the rest is shown.
for package in "$deb" "$ddeb"; do
    report=$(lintian --pedantic --display-info "$package" 2>&1 |
        grep -v '^running with root privileges') || true
    echo "lintian --pedantic $(basename "$package"): ${report:-clean}"
    if echo "$report" | grep -Eq '^(E|W): '; then
        fail "lintian has errors or warnings"
    fi
done

dpkg-deb -x "$deb" "$out/root"
check_tree "$out/root/usr"

# The programs are stripped, without the compiler's .comment, and each one's
# debug information, compressed, is in the -dbgsym package under its build
# id, as Debian's debuggers look for it.
[ "$(dpkg-deb -f "$ddeb" Package)" = linecircle-dbgsym ] || fail "dbgsym package name"
[ "$(dpkg-deb -f "$ddeb" Depends)" = "linecircle (= $(dpkg-deb -f "$deb" Version))" ] ||
    fail "the dbgsym package does not depend on this very linecircle: $(dpkg-deb -f "$ddeb" Depends)"
dpkg-deb -x "$ddeb" "$out/dbgsym"
for program in linecircle linecircle-trace; do
    elf=$out/root/usr/bin/$program
    sections=$(LC_ALL=C readelf -S -W "$elf")
    ! echo "$sections" | grep -Eq ' \.(comment|symtab|debug_info) ' ||
        fail "$program keeps a .comment, symbol table or debug section"
    id=$(LC_ALL=C readelf -n "$elf" | sed -n 's/^ *Build ID: //p')
    [ -n "$id" ] || fail "$program has no build id"
    debug=$out/dbgsym/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug
    [ -f "$debug" ] || fail "no debug file for $program (build id $id) in the dbgsym package"
    LC_ALL=C readelf -S -W "$debug" | grep -q ' \.debug_info ' ||
        fail "$debug holds no debug information"
    # Compressed, as Debian's own -dbgsym packages have them (flag C).
    LC_ALL=C readelf -S -W "$debug" | awk '$2 == ".debug_info" && $0 !~ / [A-Z]*C[A-Z]* / { bad = 1 } END { exit bad }' ||
        fail "$debug: its debug sections are not compressed"
    [ "$(LC_ALL=C readelf -n "$debug" | sed -n 's/^ *Build ID: //p')" = "$id" ] ||
        fail "$debug is not $program's (build id)"
done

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
