#pragma once

#include "runtime/Call.h"

#include <ostream>
#include <vector>

namespace lc {

// Call records in failure messages, as the trace tool prints them (formatEntry).
std::ostream& operator<<(std::ostream& os, const CallArgs& args);
std::ostream& operator<<(std::ostream& os, const Call& call);

namespace test {
// The arguments of each call, in order.
std::vector<CallArgs> argsOf(const std::vector<Call>& calls);
} // namespace test

} // namespace lc
