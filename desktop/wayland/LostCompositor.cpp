#include "LostCompositor.h"

#include <cstdio>
#include <cstdlib>

namespace lc {

namespace {
// The lost-display status the X11 side ends with too: a user's script sees
// one reason, whichever window system it was.
constexpr int ExitLostConnection = 3;
} // namespace

void endOnLostCompositor() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // The socket libwayland falls back to, as the toolkit connected to it.
    std::fprintf(stderr, "linecircle: lost the connection to the Wayland compositor %s\n",
                 name && *name ? name : "wayland-0");
    std::fflush(stderr);
    // No unwinding and no destructors: the toolkit's would talk to the dead compositor.
    std::_Exit(ExitLostConnection);
}

} // namespace lc
