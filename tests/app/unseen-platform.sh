#!/bin/sh
# A platform that shows no window to anyone (offscreen, minimal): the program
# says so in one line at start, in the user's language, and runs all the same.
# Started with standard input, output and error closed, it has each of them open on /dev/null, so
# that nothing it opens takes their numbers.
# Usage: unseen-platform.sh PROGRAM
set -u
program=$1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tmp=$(mktemp -d) || fail "no temporary directory"
trap 'rm -rf "$tmp"' EXIT
# Else the toolkit warns on stderr that there is no runtime directory.
mkdir -m 700 "$tmp/runtime"

for platform in offscreen minimal; do
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=$platform \
        timeout -s TERM 2 "$program" >/dev/null 2>"$tmp/err"
    rc=$?
    [ "$rc" = 124 ] || fail "$platform: exited with $rc instead of running"
    expected="linecircle: the platform '$platform' shows no window to anyone; the program runs all the same until it is ended"
    [ "$(cat "$tmp/err")" = "$expected" ] || fail "$platform: stderr was: $(cat "$tmp/err")"
    [ "$(wc -l <"$tmp/err")" = 1 ] || fail "$platform: not one line"
done

# In the user's language, as every other line.
env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ru_RU.UTF-8 \
    XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen \
    timeout -s TERM 2 "$program" >/dev/null 2>"$tmp/err"
expected="linecircle: платформа 'offscreen' никому не показывает окон; программа всё равно работает, пока её не завершат"
[ "$(cat "$tmp/err")" = "$expected" ] || fail "offscreen in Russian: stderr was: $(cat "$tmp/err")"

env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen \
    "$program" <&- >&- 2>&- &
pid=$!
# The descriptors are opened before main; until the program has run that far
# they read as closed. Ten seconds is far more than it takes.
for fd in 0 1 2; do
    tries=0
    while target=$(readlink "/proc/$pid/fd/$fd" 2>/dev/null) || target="(closed)"
        [ "$target" != /dev/null ] && [ "$tries" -lt 200 ]; do
        tries=$((tries + 1))
        sleep 0.05
    done
    [ "$target" = /dev/null ] || { kill $pid; fail "descriptor $fd was closed at start, is now: $target"; }
done
kill $pid
wait $pid 2>/dev/null
echo "an unseen platform is named in one line; closed standard descriptors are /dev/null"
