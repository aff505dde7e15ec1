#pragma once

#include "runtime/ExitStatus.h"

namespace lc {

// The program's own exit statuses, after those of ExitStatus.
enum ProgramExit : int {
    ExitNoDisplay = 2,   // no display could be had, or it cannot show the windows
    ExitLostDisplay = 3, // the display went away while the program ran
};

} // namespace lc
