# shellcheck shell=sh
# Sourced by the install checks: check_tree PREFIX fails unless PREFIX holds the
# programs (hardened), a valid desktop entry, AppStream metainfo and icons where
# desktops look for them, manual pages that render cleanly, and the licence.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A PNG's width and height, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

# Whether the C start files this compiler links begin _init with endbr64:
# only then can a program as a whole carry the indirect-branch mark.
start_files_have_endbr() {
    crti=$(${CXX:-c++} -print-file-name=crti.o)
    objdump -d --section=.init "$crti" 2>/dev/null | grep -A1 '<_init>:' | grep -q endbr64
}

# LINECIRCLE_HARDENING: all (the default), none, or hardening-check options
# naming what this build leaves out, such as --nofortify.
check_hardening() {
    what=${LINECIRCLE_HARDENING:-all}
    if [ "$what" = none ]; then
        echo "not a hardened build: no hardening-check of $1"
        return 0
    fi
    [ "$what" != all ] || what=""
    # Its exit status counts the control-flow line; every line is judged below.
    # shellcheck disable=SC2086
    report=$(hardening-check $what "$1" 2>&1) || true
    echo "$report"
    echo "$report" | head -n1 | grep -qx "$1:" || fail "hardening-check: $report"
    # Control flow integrity: our code is compiled with -fcf-protection, but
    # Debian 12's crti.o has no endbr64 in _init, so the linker leaves the
    # program unmarked; forcing the mark would be a false claim that an
    # enforcing loader punishes at start. So "no" while the start files lack
    # endbr64, and "yes" once they have it.
    if start_files_have_endbr; then cfi=yes; else cfi='no, not found!'; fi
    echo "$report" | grep -qx " Control flow integrity: $cfi" ||
        fail "$1: expected \"Control flow integrity: $cfi\" (start files with endbr64: $(
            start_files_have_endbr && echo yes || echo no))"
    # Every other line yes; stack clash probes exist only in frames over a
    # page, so hardening-check cannot always tell.
    not_yes=$(echo "$report" | sed 1d | grep -v -e ': yes' -e '(ignored)$' |
        grep -v -e '^ Stack clash protection: unknown' -e '^ Control flow integrity: ') || true
    [ -z "$not_yes" ] || fail "$1 is not fully hardened: $not_yes"
}

check_tree() {
    prefix=$1
    for program in linecircle linecircle-trace; do
        [ -x "$prefix/bin/$program" ] || fail "no executable $prefix/bin/$program"
        check_hardening "$prefix/bin/$program"
    done

    entry=$prefix/share/applications/linecircle.desktop
    [ -f "$entry" ] || fail "no desktop entry $entry"
    report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
    for line in 'Type=Application' 'Exec=linecircle' 'Icon=linecircle' 'Terminal=false'; do
        grep -qx "$line" "$entry" || fail "$entry lacks $line"
    done
    grep -q '^Categories=.' "$entry" || fail "$entry lacks Categories"
    for key in Name GenericName Comment Keywords; do
        grep -q "^$key=." "$entry" || fail "$entry lacks $key"
        grep -q "^$key\[ru\]=." "$entry" || fail "$entry lacks the Russian ${key}[ru]"
    done

    metainfo=$prefix/share/metainfo/linecircle.metainfo.xml
    [ -f "$metainfo" ] || fail "no AppStream metainfo $metainfo"
    # Validated as it is, nothing overridden. The one remark allowed: our id
    # is not a reverse domain name, since the project owns no domain to take
    # one from (CONTRIBUTING.md, Packaging).
    report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || true
    echo "$report" | grep -q -e '^✔ Validation was successful' -e '^✘ Validation failed' ||
        fail "appstreamcli validate gave no verdict: $report"
    others=$(echo "$report" | grep -E '^[EWIP]: ' |
        grep -Ev '^[WI]: linecircle:[0-9]+: cid-desktopapp-is-not-rdns linecircle$') || true
    [ -z "$others" ] || fail "appstreamcli validate --pedantic: $others"
    echo "appstreamcli validate --pedantic: $(echo "$report" | grep -E '^[EWIP]: ' || echo clean)"
    grep -q '<launchable type="desktop-id">linecircle.desktop</launchable>' "$metainfo" ||
        fail "the metainfo does not launch linecircle.desktop"
    # In Russian as well as English, as the program is: the summary and every
    # paragraph of the description; and the program's translations are Qt's.
    grep -q '<summary xml:lang="ru">.' "$metainfo" || fail "the metainfo has no Russian summary"
    paragraphs=$(grep -c '^ *<p>$' "$metainfo") || true
    russian=$(grep -c '^ *<p xml:lang="ru">$' "$metainfo") || true
    { [ "$paragraphs" -gt 0 ] && [ "$russian" = "$paragraphs" ]; } ||
        fail "the metainfo's description has $paragraphs paragraphs, $russian of them in Russian"
    grep -q '<translation type="qt">linecircle</translation>' "$metainfo" ||
        fail "the metainfo does not name its Qt translations"

    # One name wherever the program is named: the menu, the software centre,
    # the manual page, the window class. A name is not translated.
    name=$(sed -n 's/^Name=//p' "$entry")
    for other in "$(sed -n 's/^Name\[ru\]=//p' "$entry")" \
        "$(sed -n 's/^StartupWMClass=//p' "$entry")" \
        "$(sed -n 's|^  <name>\(.*\)</name>$|\1|p' "$metainfo")" \
        "$(gzip -dc "$prefix/share/man/man1/linecircle.1.gz" | sed -n '/^\.SH NAME/{n;s/ .*//p}')"; do
        [ "$other" = "$name" ] ||
            fail "the program is named \"$name\" in its desktop entry but \"$other\" elsewhere"
    done

    for page in linecircle linecircle-trace; do
        man=$prefix/share/man/man1/$page.1.gz
        [ -f "$man" ] || fail "no manual page $man"
        report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man" 2>&1 >/dev/null) ||
            fail "man $page: $report"
        [ -z "$report" ] || fail "man $page warns: $report"
    done

    doc=$prefix/share/doc/linecircle
    head -n1 "$doc/copyright" 2>/dev/null |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$doc/copyright is not in Debian's copyright format"
    grep -qx 'License: MIT' "$doc/copyright" || fail "$doc/copyright names no MIT licence"
    # No contact without an address to give (CONTRIBUTING.md, What a distributor fills in).
    ! grep -q '^Upstream-Contact:' "$doc/copyright" || fail "$doc/copyright names an Upstream-Contact"
    gzip -t "$doc/changelog.gz" 2>/dev/null || fail "no changelog $doc/changelog.gz"

    icons=$prefix/share/icons/hicolor
    grep -q '<svg' "$icons/scalable/apps/linecircle.svg" 2>/dev/null || fail "no scalable icon"
    for size in 16 24 32 48 64 128 256; do
        png=$icons/${size}x${size}/apps/linecircle.png
        [ -f "$png" ] || fail "no icon $png"
        [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
    done
}
