/*
 * Turns calls and events into single lines of text. The formatEntry overloads put the window's
 * name in front, and formatArgs picks the wording for the kind of call and leaves the values to
 * the number, flag and colour formatters.
 */
#include "CallFormat.h"

#include <charconv>
#include <cstdio>

namespace lc {

namespace {

// Joins several lambdas into one object, from which std::visit picks the overload for the
// alternative held. A kind of call added to CallArgs without a lambda here does not compile.
template <typename... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

std::string join(const char* form, const std::string& rest) {
    return std::string(form) + " " + rest;
}

} // namespace

std::string formatArgs(const CallArgs& args) {
    const auto n = formatNumber;
    return std::visit(
        Overloaded{
            [](const ShowCall&) { return std::string("Show"); },
            [&](const ScaleWidthCall& c) { return "ScaleWidth " + n(c.value); },
            [&](const ScaleHeightCall& c) { return "ScaleHeight " + n(c.value); },
            [](const BackColorCall& c) { return "BackColor " + formatColor(c.value); },
            [&](const LineCall& c) {
                return "Line " + formatFlags(c.flags) + " " + n(c.x1) + " " + n(c.y1) + " " +
                       n(c.x2) + " " + n(c.y2) + " " + formatColor(c.color);
            },
            [&](const CircleCall& c) {
                return "Circle " + formatFlags(c.flags) + " " + n(c.x) + " " + n(c.y) + " " +
                       n(c.radius) + " " + formatColor(c.color);
            },
            [](const PauseCall& c) { return "Pause " + std::to_string(c.count); },
        },
        args);
}

// to_chars without a precision gives the shortest text that reads back exactly: 200.0f becomes
// 200, and a third becomes 0.33333334. It also ignores the locale, so the decimal sign is always a
// point.
std::string formatNumber(float value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// Two digits are the minimum, not a limit: 4 gives 0x04, 256 gives 0x100, and -1 gives 0xFFFFFFFF,
// which still fits the buffer.
std::string formatFlags(std::int32_t flags) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(flags));
    return buffer;
}

std::string formatColor(Color color) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(color.value));
    return buffer;
}

std::string formatEntry(const Event& event) {
    switch (event.kind) {
    case EventKind::Load:
        return join(event.form, "Load");
    case EventKind::Visible:
        return join(event.form, "visible");
    case EventKind::Click:
        // A null element prints as ?, since a string cannot be built from a null pointer.
        return join(event.form, std::string("Click ") + (event.element ? event.element : "?"));
    }
    // Reached only by a kind outside the enumeration's named values.
    return join(event.form, "?");
}

std::string formatEntry(const Call& call) {
    return join(call.form, formatArgs(call.args));
}

std::string formatEntry(const std::variant<Event, Call>& entry) {
    return std::visit([](const auto& e) { return formatEntry(e); }, entry);
}

} // namespace lc
