#pragma once

namespace lc {

// The exit statuses every program of the project shares; each program numbers
// its own further reasons from 2 on.
enum ExitStatus : int {
    ExitOk = 0,
    ExitRuntimeError = 1, // a run-time error ended the program
};

} // namespace lc
