#!/bin/sh
# A Qt platform the user chose is honoured: with no display at all, the program
# started on the offscreen platform is still running a while later, and it is the
# choice that makes the difference (without one, and with neither DISPLAY nor
# WAYLAND_DISPLAY set, it exits 2).
# Usage: platform-choice.sh PROGRAM
set -u
program=$1

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The exit status of a run without any display; 124 if it was still running
# after two seconds and had to be stopped.
status() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >/dev/null 2>&1
    echo $?
}

rc=$(status QT_QPA_PLATFORM=offscreen timeout -s TERM 2 "$program")
[ "$rc" = 124 ] || fail "QT_QPA_PLATFORM=offscreen: exited with $rc instead of running"
rc=$(status timeout -s TERM 2 "$program" -platform offscreen)
[ "$rc" = 124 ] || fail "-platform offscreen: exited with $rc instead of running"
rc=$(status timeout -s TERM 2 "$program")
[ "$rc" = 2 ] || fail "no platform chosen and no display: exited with $rc, expected 2"
echo "an explicit platform choice is honoured"
