#!/bin/sh
# Builds the package twice, in two fresh build folders configured alike, one a
# few seconds after the other: the first from SOURCE_DIR under umask 002, the
# second from a copy of it at another path (its files made under that umask
# too) under umask 077. Fails unless the two give byte-identical packages,
# whose folders are all 0755 and files 0644 or 0755, and whose files all carry
# the last commit's time (SOURCE_DATE_EPOCH); lintian --pedantic has no
# error or warning on the second's.
# Usage: check-reproducible.sh SOURCE_DIR WORK_DIR [CMAKE_ARGS...]
set -eu
source=$1
work=$2
shift 2
. "$(dirname "$0")/check-tree.sh"

rm -rf "$work"
mkdir -p "$work"
jobs=${JOBS:-3}

# The second source: what git sees of SOURCE_DIR (committed or not, ignored
# files left out), its files made under umask 077, its git folder the same.
copy=$work/elsewhere/linecircle
mkdir -p "$copy"
(
    cd "$source"
    git ls-files --cached --others --exclude-standard | while IFS= read -r file; do
        [ ! -e "$file" ] || echo "$file"
    done | tar -c -T -
) | (umask 077 && cd "$copy" && tar -x --no-same-permissions)
echo "gitdir: $(git -C "$source" rev-parse --absolute-git-dir)" >"$copy/.git"

# twin NAME SOURCE UMASK CMAKE_ARGS...: configures, builds what the package
# holds and makes the package in WORK_DIR/NAME under UMASK; its log in
# WORK_DIR/NAME.log.
twin() {
    name=$1 from=$2 mask=$3
    shift 3
    (
        umask "$mask"
        cmake -S "$from" -B "$work/$name" -DBUILD_TESTING=OFF -DLINECIRCLE_BENCH=OFF "$@" &&
            cmake --build "$work/$name" -j "$jobs" --target package-contents &&
            cd "$work/$name" && cpack -G DEB
    ) >"$work/$name.log" 2>&1
}
twin a "$source" 002 "$@" &
first=$!
sleep 2
twin b "$copy" 077 "$@" || { cat "$work/b.log" >&2; fail "the second build failed"; }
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
    echo "$(basename "$a"): identical in both builds (umask 002 and 077, two source paths)"
    modes=$(dpkg-deb --fsys-tarfile "$b" | tar -tv | awk '{ print $1 }' | sort | uniq -c)
    echo "$modes" | awk '$2 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/ { bad = 1 } END { exit bad }' ||
        fail "$name built under umask 077 has other modes than 0755 folders and 0644/0755 files: $modes"
    report=$(lintian --pedantic "$b" 2>&1 | grep -v '^running with root privileges') || true
    ! echo "$report" | grep -Eq '^(E|W): ' ||
        fail "lintian --pedantic on $name built under umask 077: $report"
    if [ -n "$epoch" ]; then
        times=$(dpkg-deb --fsys-tarfile "$a" | TZ=UTC tar -tv --full-time | awk '{ print $4 " " $5 }' |
            sort -u)
        [ "$times" = "$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] ||
            fail "$name's files do not all carry the last commit's time ($epoch): $times"
    fi
done
rm -rf "$work"
