#pragma once

#include "tools/TraceOptions.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace lc::trace {

// Starts the program's project on the headless backend, runs the clicks and
// writes each event and call to out as it happens, then the state records and
// pictures asked for. A run-time error ends the run at the failing call and is
// reported on err. Returns the exit status. --png needs a QApplication.
int runTrace(const TraceOptions& options, std::ostream& out, std::ostream& err);

// With --png, what is wrong when a window's picture at 15 twips a pixel would
// be larger than the largest picture (HeadlessBackend::MaxImageSide a side):
// it is refused rather than cut or drawn at another scale. Nullopt when it fits.
std::optional<std::string> pictureSizeError(const TraceOptions& options);

// Standard output was closed when the tool started: one line on err, the exit status.
int reportClosedOutput(std::ostream& err);

// Writes text to out and flushes it; a failed write is reported on err with the
// system's reason (error, an errno; 0 if unknown). Returns the exit status.
int writeOut(std::ostream& out, std::ostream& err, const std::string& text);

} // namespace lc::trace
