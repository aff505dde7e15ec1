# Sourced by the install checks: check_tree PREFIX fails unless PREFIX holds the
# program, a valid desktop entry and its icons where desktops look for them.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A PNG's width and height, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

check_tree() {
    prefix=$1
    [ -x "$prefix/bin/linecircle" ] || fail "no executable $prefix/bin/linecircle"

    entry=$prefix/share/applications/linecircle.desktop
    [ -f "$entry" ] || fail "no desktop entry $entry"
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
    for line in 'Type=Application' 'Exec=linecircle' 'Icon=linecircle' 'Terminal=false'; do
        grep -qx "$line" "$entry" || fail "$entry lacks $line"
    done
    for key in Name Comment Categories; do
        grep -q "^$key=." "$entry" || fail "$entry lacks $key"
    done

    icons=$prefix/share/icons/hicolor
    grep -q '<svg' "$icons/scalable/apps/linecircle.svg" 2>/dev/null || fail "no scalable icon"
    for size in 16 24 32 48 64 128 256; do
        png=$icons/${size}x${size}/apps/linecircle.png
        [ -f "$png" ] || fail "no icon $png"
        [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
    done
}
