#!/bin/sh
# Each layer rule fails when broken: a violation is planted in a copy of the
# tree (includes, for scripts/lint layers) or in a project of stand-in targets
# (links, for cmake/LayerRules.cmake), and the check must fail naming it.
# Usage: layer-rules-test.sh SOURCE_DIR
set -eu
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A copy of the tracked sources, as a repository of its own so that the lint
# sees the same files whichever way it lists them.
copy_tree() {
    rm -rf "$work/tree"
    mkdir "$work/tree"
    (cd "$src" && git ls-files -z -- scripts/lint app core patterns runtime desktop surface tools |
        xargs -0 cp --parents -t "$work/tree")
    (cd "$work/tree" && git init -q && git add -A)
}

# plant FILE LINE EXPECTED: the include LINE at the top of FILE must make the
# lint fail with a line naming FILE and saying EXPECTED.
plant() {
    copy_tree
    sed -i "1i $2" "$work/tree/$1"
    (cd "$work/tree" && git add -A)
    if out=$(sh "$work/tree/scripts/lint" layers 2>&1); then
        fail "lint passed with '$2' in $1"
    elif ! echo "$out" | grep -F "$1:1:" | grep -q -F "$3"; then
        fail "lint failed with '$2' in $1 but did not say so: $out"
    fi
}

copy_tree
sh "$work/tree/scripts/lint" layers >/dev/null || fail "lint fails on the tree as it is"

plant surface/Surface.cpp '#include <QWidget>' 'surface/ uses no widgets'
plant runtime/Form.cpp '#include <QtWidgets/QPushButton>' 'runtime/ uses no widgets'
plant desktop/FormWindow.cpp '#include "desktop/x11/PixelFormat.h"' 'only desktop/WindowSystem.cpp'
plant desktop/Program.cpp '#include "wayland/WaylandPresenter.h"' 'only desktop/WindowSystem.cpp'
plant patterns/Numbers.cpp '#include "surface/Surface.h"' 'patterns/ includes only core/'
plant patterns/Form1Patterns.h '#include <QImage>' 'patterns/ includes only core/'
plant desktop/FormWindow.cpp '#include <xcb/xcb.h>' 'only desktop/x11/'

# The link rules, on stand-ins named as our libraries: SURFACE_LINK is what the
# raster library links besides Qt's Gui.
mkdir "$work/links"
cat >"$work/links/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(layer_rules NONE)
foreach(target core patterns runtime app trace desktop)
    add_library(\${target} INTERFACE)
endforeach()
add_library(surface INTERFACE)
target_link_libraries(surface INTERFACE Qt6::Gui \${SURFACE_LINK})
target_link_libraries(trace INTERFACE surface)
include($src/cmake/LayerRules.cmake)
CMAKE
links() { # SURFACE_LINK: configure output, status in $?
    rm -rf "$work/links/build"
    cmake -S "$work/links" -B "$work/links/build" "-DSURFACE_LINK=$1" 2>&1
}
links "" >/dev/null || fail "the link rules fail on stand-ins that break none"
for planted in Qt6::Widgets X11::X11 desktop; do
    if out=$(links "$planted"); then
        fail "configure passed with surface linking $planted"
    elif ! echo "$out" | grep -q "surface must not link widgets or a window system, but reaches $planted"; then
        fail "configure failed with surface linking $planted but did not say so: $out"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "every planted layer violation was caught"
