#pragma once

#include "core/Color.h"
#include "core/Flags.h"

#include <cstdint>
#include <ostream>

namespace lc::test {

// Figures of every kind a surface draws, in twips on a 100 x 80 pixel surface
// at 15 twips a pixel, with whether each is one rectangle of one colour (and so
// may go to a server as a fill).
struct FigureCase {
    const char* name;
    bool circle;
    std::int32_t flags; // ColorGiven is added by the cases that give a colour
    float a, b, c, d;   // Line: x1, y1, x2, y2; Circle: x, y, radius
    bool solid;
    friend void PrintTo(const FigureCase& f, std::ostream* os) { *os << f.name; }
};

inline constexpr int FiguresWidth = 100, FiguresHeight = 80;

inline constexpr FigureCase FigureCases[] = {
    {"VerticalLine", false, Flag::StartGiven, 600, 0, 600, 1200, true},
    {"HorizontalLine", false, Flag::StartGiven, 0, 450, 1500, 450, true},
    {"ShortLine", false, Flag::StartGiven, 300, 300, 300, 330, true},
    {"LineAlongTheLeftEdge", false, Flag::StartGiven, 0, 0, 0, 1200, true},
    {"LinePastBothEdges", false, Flag::StartGiven, -3000, 900, 30000, 900, true},
    {"FilledBox", false, Flag::StartGiven | Flag::FilledBox, 150, 150, 1200, 900, true},
    {"FilledBoxCornersSwapped", false, Flag::StartGiven | Flag::FilledBox, 1200, 900, 150, 150,
     true},
    {"FilledBoxPastTheEdges", false, Flag::StartGiven | Flag::FilledBox, -300, 600, 3000, 3000,
     true},
    {"BoxWithNoInside", false, Flag::StartGiven | Flag::OutlineBox, 300, 150, 315, 1050, true},
    {"OutlineBox", false, Flag::StartGiven | Flag::OutlineBox, 150, 150, 1200, 900, false},
    {"Diagonal", false, Flag::StartGiven, 0, 0, 1500, 1200, false},
    {"Circle", true, 0, 750, 600, 450, 0, false},
    {"SmallCircle", true, 0, 300, 300, 150, 0, false},
};

// The program's colours (palette entries, background, pens) and a few more,
// one of them with every channel different.
inline constexpr Color FigureColours[] = {
    DefaultBackColor,
    Color::fromRgb(0, 0, 128),
    Color::fromRgb(0, 128, 0),
    Color::fromRgb(255, 0, 0),
    Color::fromRgb(0, 0, 255),
    Color::fromRgb(0, 0, 0),
    Color::fromRgb(255, 255, 255),
    Color::fromRgb(0x12, 0x34, 0x56),
};

} // namespace lc::test
