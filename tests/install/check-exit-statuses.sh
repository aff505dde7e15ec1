#!/bin/sh
# The exit statuses each program documents are the ones its code defines:
# the numbers are read from the code's own enums, wherever in the tree they
# live, and every manual page and README table that lists a program's exit
# statuses must list exactly those.
# Usage: check-exit-statuses.sh SOURCE_DIR
set -eu
source=$1
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The tree's headers, wherever the layers put them (no build folders).
headers=$(git -C "$source" ls-files '*.h' 2>/dev/null | sed "s|^|$source/|") ||
    headers=$(find "$source" -name '*.h' ! -path '*/build*')

# codes ENUM...: the values of the named enums, sorted, one a line.
codes() {
    for enum in "$@"; do
        # shellcheck disable=SC2086
        file=$(grep -l -E "^ *enum $enum([^A-Za-z0-9_]|$)" $headers) || fail "no header defines enum $enum"
        [ "$(echo "$file" | wc -l)" -eq 1 ] || fail "enum $enum is defined in more than one header"
        awk -v enum="$enum" '
            $0 ~ "^ *enum " enum "([^A-Za-z0-9_]|$)" { on = 1; next }
            on && /^ *};/ { on = 0 }
            on && match($0, /= *[0-9]+/) { v = substr($0, RSTART, RLENGTH); sub(/= */, "", v); print v }
        ' "$file"
    done | sort -n
}

# man_codes PAGE: the statuses of a manual page's EXIT STATUS section.
man_codes() {
    sed -n '/^\.SH EXIT STATUS/,/^\.SH [^E]/p' "$1" |
        awk 'prev == ".TP" && /^\.B [0-9]+$/ { print $2 } { prev = $0 }' | sort -n
}

# table_codes FILE: the first column of the table under a heading "Exit status".
table_codes() {
    awk '/^#+ Exit status/ { on = 1; next }
         on && /^#/ { on = 0 }
         on && /^\| *[0-9]+ *\|/ { split($0, f, "|"); gsub(/ /, "", f[2]); print f[2] }' "$1" |
        sort -n
}

words() { echo "$1" | tr '\n' ' ' | sed 's/ $//'; }

# program | its enums | where its statuses are documented
checked=0
while IFS='|' read -r program enums docs; do
    # shellcheck disable=SC2086 # the enums are words
    expected=$(codes $enums)
    [ -n "$expected" ] || fail "no exit statuses found for $program"
    for doc in $docs; do
        path=$source/$doc
        [ -f "$path" ] || fail "$doc, which documents $program's exit statuses, is missing"
        case "$doc" in
        *.1) found=$(man_codes "$path") ;;
        *) found=$(table_codes "$path") ;;
        esac
        [ "$found" = "$expected" ] ||
            fail "$doc gives $program the exit statuses $(words "$found") but the code defines $(words "$expected")"
        checked=$((checked + 1))
    done
    echo "$program: exit statuses $(words "$expected") in the code and in $docs"
done <<'TABLE'
linecircle|ExitStatus ProgramExit|docs/man/linecircle.1 README.md
linecircle-trace|ExitStatus TraceExit|docs/man/linecircle-trace.1 docs/trace-tool.md
TABLE
[ "$checked" -eq 4 ] || fail "only $checked documents checked"
