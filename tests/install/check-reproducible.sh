#!/bin/sh
# Builds the package twice from the same sources, in two fresh build folders
# configured alike, one a few seconds after the other, and fails unless the
# two give byte-identical packages, whose files all carry the last commit's
# time (SOURCE_DATE_EPOCH).
# Usage: check-reproducible.sh SOURCE_DIR WORK_DIR [CMAKE_ARGS...]
set -eu
source=$1
work=$2
shift 2
. "$(dirname "$0")/check-tree.sh"

rm -rf "$work"
mkdir -p "$work"
jobs=${JOBS:-3}

# twin NAME: configures, builds what the package holds and makes the package
# in WORK_DIR/NAME; its log in WORK_DIR/NAME.log.
twin() {
    {
        cmake -S "$source" -B "$work/$1" -DBUILD_TESTING=OFF -DLINECIRCLE_BENCH=OFF "$@" &&
            cmake --build "$work/$1" -j "$jobs" --target package-contents &&
            (cd "$work/$1" && cpack -G DEB)
    } >"$work/$1.log" 2>&1
}
twin a "$@" &
first=$!
sleep 2
twin b "$@" || { cat "$work/b.log" >&2; fail "the second build failed"; }
wait "$first" || { cat "$work/a.log" >&2; fail "the first build failed"; }

epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || epoch=""
for name in linecircle linecircle-dbgsym; do
    set -- "$work"/a/"${name}"_*.deb
    a=$1
    b=$work/b/$(basename "$a")
    { [ -f "$a" ] && [ -f "$b" ]; } || fail "no $name package in both builds"
    if ! cmp "$a" "$b"; then
        # Which part differs: the control or the files, and there which file.
        for side in a b; do
            mkdir -p "$work/x$side"
            dpkg-deb -R "$work/$side/$(basename "$a")" "$work/x$side/$name"
        done
        diff -r "$work/xa/$name" "$work/xb/$name" >&2 || true
        fail "two builds of one commit give different $(basename "$a")"
    fi
    echo "$(basename "$a"): identical in both builds"
    if [ -n "$epoch" ]; then
        times=$(dpkg-deb --fsys-tarfile "$a" | TZ=UTC tar -tv --full-time | awk '{ print $4 " " $5 }' |
            sort -u)
        [ "$times" = "$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] ||
            fail "$name's files do not all carry the last commit's time ($epoch): $times"
    fi
done
rm -rf "$work"
