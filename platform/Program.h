#pragma once

#include "platform/ExitStatus.h"

#include <cstdint>
#include <optional>

namespace lc {

struct ProjectDescription;

// The program's own exit statuses, after those of ExitStatus.
enum ProgramExit : int {
    ExitNoDisplay = 2,
    ExitLostDisplay = 3,
};

// The X server went away: nothing can be shown or clicked any more. Says so on
// stderr and ends the process at once, from inside whatever routine runs.
[[noreturn]] void EndOnLostDisplay();

// The run time's start-up entry: runs the whole program on real windows and
// returns its exit status once the last window has closed.
int RunProgram(int argc, char** argv, const ProjectDescription& project,
               std::optional<std::uint64_t> failAt = std::nullopt);

} // namespace lc
