#pragma once

#include <cstdint>

namespace lc {

// A colour in the window system's form 0x00BBGGRR.
struct Color {
    std::uint32_t value = 0;

    static constexpr Color fromRgb(int r, int g, int b) {
        return Color{static_cast<std::uint32_t>((b << 16) | (g << 8) | r)};
    }
    constexpr int red() const { return static_cast<int>(value & 0xFF); }
    constexpr int green() const { return static_cast<int>((value >> 8) & 0xFF); }
    constexpr int blue() const { return static_cast<int>((value >> 16) & 0xFF); }

    friend constexpr bool operator==(Color, Color) = default;
};

// The background a window has when its description sets none and no desktop
// says otherwise: the headless run and the trace tool always use it, so their
// output is the same on every machine; real windows take the desktop's.
inline constexpr Color DefaultBackColor = Color::fromRgb(240, 240, 240);

} // namespace lc
