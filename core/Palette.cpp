/*
 * Looks colours up in a fixed compile-time table after a range check.
 */
#include "Palette.h"

#include "core/RuntimeError.h"

#include <array>

namespace lc {

namespace {
// The order is the interface: a colour's position is the number callers pass, so 9 gives (0, 0,
// 255).
constexpr std::array<Color, 16> Palette = {
    Color::fromRgb(0, 0, 0),       Color::fromRgb(0, 0, 128),     Color::fromRgb(0, 128, 0),
    Color::fromRgb(0, 128, 128),   Color::fromRgb(128, 0, 0),     Color::fromRgb(128, 0, 128),
    Color::fromRgb(128, 128, 0),   Color::fromRgb(192, 192, 192), Color::fromRgb(128, 128, 128),
    Color::fromRgb(0, 0, 255),     Color::fromRgb(0, 255, 0),     Color::fromRgb(0, 255, 255),
    Color::fromRgb(255, 0, 0),     Color::fromRgb(255, 0, 255),   Color::fromRgb(255, 255, 0),
    Color::fromRgb(255, 255, 255),
};
} // namespace

Color PaletteColor(int n) {
    // Tested before the cast, which would turn a negative n into a huge index.
    if (n < 0 || n >= static_cast<int>(Palette.size()))
        throw RuntimeError(ErrorKind::InvalidArgument, "PaletteColor index out of range");
    return Palette[static_cast<std::size_t>(n)];
}

} // namespace lc
