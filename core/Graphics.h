#pragma once

#include "core/Color.h"
#include "core/RuntimeError.h"

#include <cstdint>

namespace lc {

// The drawing calls a window offers its routines. Coordinates are twips from the
// client area's top-left corner; points outside the client area are legal and are
// clipped. Without Flag::ColorGiven the colour argument is 0 and ForeColor is used.
class Graphics {
public:
    virtual ~Graphics() = default;

    virtual Status Line(std::int32_t flags, float x1, float y1, float x2, float y2,
                        Color color) = 0;
    virtual Status Circle(std::int32_t flags, float x, float y, float radius, Color color) = 0;
    virtual Status BackColor(Color& out) = 0;
};

} // namespace lc
