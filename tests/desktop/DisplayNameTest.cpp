/*
 * Checks the text shown for the X11 and the Wayland display name, with a table of cases for each
 * window system. The X11 name is handed over through setX11DisplayName and read back, while the
 * Wayland name comes from the environment, so those tests change WAYLAND_DISPLAY for the whole
 * process.
 */
#include "desktop/DisplayName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace lc {
namespace {

struct X11NameCase {
    const char* name; // as given by $DISPLAY or -display
    const char* label;
    const char* shown;
    friend void PrintTo(const X11NameCase& c, std::ostream* os) { *os << c.label; }
};

class X11DisplayNames : public ::testing::TestWithParam<X11NameCase> {};

TEST_P(X11DisplayNames, AreShownQuotedOrAsUnset) {
    setX11DisplayName(GetParam().name);
    EXPECT_EQ(x11DisplayName().toStdString(), GetParam().shown);
}

// The escape case puts a raw ESC byte into the name and expects it back as the four visible
// characters \x1B. The hex escape in the literal ends at the bracket, which is no hex digit.
INSTANTIATE_TEST_SUITE_P(
    Names, X11DisplayNames,
    ::testing::Values(
        X11NameCase{.name = ":0", .label = "plain", .shown = "':0'"},
        X11NameCase{.name = "", .label = "empty", .shown = "(DISPLAY is not set)"},
        X11NameCase{.name = "host:1\x1b[2J", .label = "escape", .shown = "'host:1\\x1B[2J'"}));

struct WaylandNameCase {
    const char* variable; // $WAYLAND_DISPLAY, or nullptr for unset
    const char* shown;
    friend void PrintTo(const WaylandNameCase& c, std::ostream* os) {
        *os << (!c.variable ? "unset" : *c.variable ? c.variable : "empty");
    }
};

class WaylandDisplayNames : public ::testing::TestWithParam<WaylandNameCase> {};

TEST_P(WaylandDisplayNames, AreTheSocketOrLibwaylandsFallback) {
    if (GetParam().variable)
        setenv("WAYLAND_DISPLAY", GetParam().variable, 1);
    else
        unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(waylandDisplayName().toStdString(), GetParam().shown);
    // Cleared so that a later test in this process does not inherit the case's value.
    unsetenv("WAYLAND_DISPLAY");
}

INSTANTIATE_TEST_SUITE_P(
    Sockets, WaylandDisplayNames,
    ::testing::Values(WaylandNameCase{.variable = "wayland-1", .shown = "'wayland-1'"},
                      WaylandNameCase{.variable = "", .shown = "'wayland-0'"},
                      WaylandNameCase{.variable = nullptr, .shown = "'wayland-0'"}));

} // namespace
} // namespace lc
