#pragma once

#include "runtime/Call.h"

#include <cstdint>
#include <string>
#include <variant>

namespace lc {

// The shortest decimal that reads back as the same single-precision number.
std::string formatNumber(float value);
// 0x and two upper-case hex digits.
std::string formatFlags(std::int32_t flags);
// 0x and eight upper-case hex digits, 0x00BBGGRR.
std::string formatColor(Color color);

// A call without its window: "Line 0x04 200 0 200 3870 0x00000000".
std::string formatArgs(const CallArgs& args);

// An event or a call as one line, without the newline: "Form1 Click Command4",
// "Form1 Line 0x04 200 0 200 3870 0x00000000". The trace tool prints these; tests
// show records this way.
std::string formatEntry(const Event& event);
std::string formatEntry(const Call& call);
std::string formatEntry(const std::variant<Event, Call>& entry);

} // namespace lc
