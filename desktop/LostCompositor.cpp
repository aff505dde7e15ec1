#include "LostCompositor.h"

#include "desktop/ProgramExit.h"

#include <cstdio>
#include <cstdlib>

namespace lc {

void endOnLostCompositor() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // The socket libwayland falls back to, as the toolkit connected to it.
    std::fprintf(stderr, "linecircle: lost the connection to the Wayland compositor %s\n",
                 name && *name ? name : "wayland-0");
    std::fflush(stderr);
    // No unwinding and no destructors: the toolkit's would talk to the dead compositor.
    std::_Exit(ExitLostDisplay);
}

} // namespace lc
