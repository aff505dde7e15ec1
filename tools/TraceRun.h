#pragma once

#include "tools/TraceOptions.h"

#include <iosfwd>

namespace lc::trace {

// Starts the program's project on the headless backend, runs the clicks and
// writes each event and call to out as it happens, then the state records and
// pictures asked for. A run-time error ends the run at the failing call and is
// reported on err. Returns the exit status. --png needs a QApplication.
int runTrace(const TraceOptions& options, std::ostream& out, std::ostream& err);

} // namespace lc::trace
