/*
 * Represents each call into a window, and each event, as a small value that can be stored,
 * compared and printed. A window operation builds its own record, which travels as CallArgs; Call
 * adds the window's name for the backend.
 */
#pragma once

#include "core/Color.h"

#include <cstdint>
#include <variant>

namespace lc {

// Typed records of the calls into a window, with the value a reading call returned.
struct ShowCall {
    friend bool operator==(const ShowCall&, const ShowCall&) = default;
};
struct ScaleWidthCall {
    float value;
    friend bool operator==(const ScaleWidthCall&, const ScaleWidthCall&) = default;
};
struct ScaleHeightCall {
    float value;
    friend bool operator==(const ScaleHeightCall&, const ScaleHeightCall&) = default;
};
struct BackColorCall {
    Color value;
    friend bool operator==(const BackColorCall&, const BackColorCall&) = default;
};
// Equality compares the floats exactly, without tolerance, and a NaN coordinate makes a record
// unequal even to itself.
struct LineCall {
    std::int32_t flags;
    float x1, y1, x2, y2;
    Color color;
    friend bool operator==(const LineCall&, const LineCall&) = default;
};
struct CircleCall {
    std::int32_t flags;
    float x, y, radius;
    Color color;
    friend bool operator==(const CircleCall&, const CircleCall&) = default;
};
struct PauseCall {
    std::int32_t count;
    friend bool operator==(const PauseCall&, const PauseCall&) = default;
};

using CallArgs = std::variant<ShowCall, ScaleWidthCall, ScaleHeightCall, BackColorCall, LineCall,
                              CircleCall, PauseCall>;

// The name is held by pointer and shared by copies, so a kept record is good only as long as that
// string lives.
struct Call {
    const char* form; // the window called
    CallArgs args;
};

enum class EventKind { Load, Visible, Click };

struct Event {
    const char* form;
    EventKind kind;
    const char* element = nullptr; // the button, for Click
};

} // namespace lc
