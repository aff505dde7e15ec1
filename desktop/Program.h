#pragma once

#include "desktop/ProgramExit.h"

#include <functional>
#include <memory>

namespace lc {

class Backend;
class Runtime;
struct ProjectDescription;

// The program's start-up entry: runs the whole program on real windows and
// returns its exit status once the last window has closed.
int runProgram(int argc, char** argv, const ProjectDescription& project);

// What runs the forms once the desktop is ready, given the windows' backend.
using MakeRuntime = std::function<std::unique_ptr<Runtime>(const ProjectDescription&, Backend&)>;
// runProgram with the run time made by makeRuntime rather than a plain Runtime
// of the project: for entries that run it another way (the test build's makes
// one call into a window fail).
int runOnDesktop(int argc, char** argv, const ProjectDescription& project,
                 const MakeRuntime& makeRuntime);

} // namespace lc
