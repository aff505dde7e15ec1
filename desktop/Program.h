#pragma once

#include "desktop/ProgramExit.h"

#include <cstdint>
#include <optional>

namespace lc {

struct ProjectDescription;

// The program's start-up entry: runs the whole program on real windows and
// returns its exit status once the last window has closed.
int runProgram(int argc, char** argv, const ProjectDescription& project,
               std::optional<std::uint64_t> failAt = std::nullopt);

} // namespace lc
