/*
 * Turns call records into text with the runtime's formatters, and reduces calls to their arguments
 * for comparison.
 */
#include "Expect.h"

#include "runtime/CallFormat.h"

namespace lc {

// Must stay in lc, where argument-dependent lookup from gtest finds it.
std::ostream& operator<<(std::ostream& os, const CallArgs& args) {
    return os << formatArgs(args);
}

std::ostream& operator<<(std::ostream& os, const Call& call) {
    return os << formatEntry(call);
}

namespace test {
std::vector<CallArgs> argsOf(const std::vector<Call>& calls) {
    std::vector<CallArgs> out;
    out.reserve(calls.size());
    for (const Call& c : calls)
        out.push_back(c.args);
    return out;
}
} // namespace test

} // namespace lc
