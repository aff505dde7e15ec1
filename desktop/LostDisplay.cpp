#include "LostDisplay.h"

#include "desktop/ProgramExit.h"
#include "desktop/Translations.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace lc {

void endOnLostDisplay(DisplayKind kind, const QString& name) {
    // Our presenter and the toolkit's event thread can both see the loss at
    // once: the first one says so and ends the process, the other waits for that.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set())
        for (;;)
            pause();
    switch (kind) {
    case DisplayKind::X11:
        printLine(translated("Messages", "linecircle: lost the connection to the X display %1")
                      .arg(name));
        break;
    case DisplayKind::Wayland:
        printLine(
            translated("Messages", "linecircle: lost the connection to the Wayland compositor %1")
                .arg(name));
        break;
    }
    // No unwinding and no destructors: the toolkit's would talk to the dead display.
    std::_Exit(ExitLostDisplay);
}

} // namespace lc
