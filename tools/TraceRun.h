#pragma once

#include "tools/TraceOptions.h"

#include <iosfwd>
#include <string>

namespace lc::trace {

// Starts the program's project on the headless backend, runs the clicks and
// writes each event and call to out as it happens, then the state records and
// pictures asked for. A run-time error ends the run at the failing call and is
// reported on err. Returns the exit status. --png needs a QApplication.
int runTrace(const TraceOptions& options, std::ostream& out, std::ostream& err);

// Writes text to out and flushes it; a failed write is reported on err with the
// system's reason (error, an errno; 0 if unknown). Returns the exit status.
int writeOut(std::ostream& out, std::ostream& err, const std::string& text);

} // namespace lc::trace
