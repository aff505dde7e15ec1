#include "LostCompositor.h"

#include "core/MessageText.h"
#include "desktop/ProgramExit.h"
#include "desktop/Translations.h"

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
    printLine(
        translated("Messages", "linecircle: lost the connection to the Wayland compositor %1")
            .arg(QString::fromStdString(quotedForMessage(name && *name ? name : "wayland-0"))));
    // No unwinding and no destructors: the toolkit's would talk to the dead compositor.
    std::_Exit(ExitLostDisplay);
}

} // namespace lc
