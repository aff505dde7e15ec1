/*
 * Splits trace text into lines and tells calls from events by a line's second word alone.
 */
#include "TraceTestLines.h"

#include <sstream>

namespace lc::test {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool isCallLine(const std::string& line) {
    std::istringstream in(line);
    std::string form, what;
    in >> form >> what;
    // With fewer than two words, what stays empty and the line counts as a call.
    return what != "Load" && what != "visible" && what != "Click";
}

} // namespace lc::test
