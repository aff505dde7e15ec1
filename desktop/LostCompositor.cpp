#include "LostCompositor.h"

#include "desktop/ProgramExit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace lc {

void endOnLostCompositor() {
    // Our presenter and the toolkit's event thread can both see the loss at
    // once: the first one says so and ends the process, the other waits for that.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set())
        for (;;)
            pause();
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // The socket libwayland falls back to, as the toolkit connected to it.
    std::fprintf(stderr, "linecircle: lost the connection to the Wayland compositor %s\n",
                 name && *name ? name : "wayland-0");
    std::fflush(stderr);
    // No unwinding and no destructors: the toolkit's would talk to the dead compositor.
    std::_Exit(ExitLostDisplay);
}

} // namespace lc
