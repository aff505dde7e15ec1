#pragma once

#include <string>
#include <vector>

namespace lc::test {

// Text split at newlines; a last line without one counts too.
std::vector<std::string> linesOf(const std::string& text);
// Whether a trace line is a call into a window rather than an event.
bool isCallLine(const std::string& line);

} // namespace lc::test
