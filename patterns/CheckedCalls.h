#pragma once

#include "core/Graphics.h"

namespace lc {

// The drawing calls as the routines make them: each call's status is tested,
// a failed one ends the routine with a run-time error naming the call.

inline void checkedLine(Graphics& window, std::int32_t flags, double x1, double y1, double x2,
                        double y2, Color color = {}) {
    check(window.Line(flags, float(x1), float(y1), float(x2), float(y2), color), "Line");
}

inline void checkedCircle(Graphics& window, std::int32_t flags, double x, double y, double radius,
                          Color color) {
    check(window.Circle(flags, float(x), float(y), float(radius), color), "Circle");
}

inline Color checkedBackColor(Graphics& window) {
    Color c;
    check(window.BackColor(c), "BackColor");
    return c;
}

} // namespace lc
