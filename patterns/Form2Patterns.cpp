/*
 * Draws three figures from the window size already held in Form2State: boxes nested at 150-unit
 * steps, circles growing by the same step around the centre, and one box filled with the
 * background colour. Nothing here measures the window, so both sizes must be stored beforehand.
 */
#include "Form2Patterns.h"

#include "core/Flags.h"
#include "core/Palette.h"
#include "patterns/CheckedCalls.h"
#include "patterns/CountingLoop.h"
#include "patterns/Numbers.h"

namespace lc {

namespace {
constexpr std::int32_t Inset = 150;
constexpr std::int32_t Count = 13;
} // namespace

void NestedRectangles(Form2State& state, Graphics& window) {
    countingLoop(state.LoopIndex, 1, Count, 1, [&](std::int32_t i) {
        const Color c = PaletteColor(2);
        // Whole-number arithmetic on the 16-bit height, exact.
        const std::int32_t y2 = std::int32_t(state.SavedHeight) - Inset * i;
        // For a height of 3000, i = 2 gives y from 300 to 2700, but i = 13 gives 1950 and 1050:
        // the corners have passed each other.
        const double x2 = double(valueOf(state.SavedWidth)) - Inset * i;
        checkedLine(window, Flag::StartGiven | Flag::ColorGiven | Flag::OutlineBox,
                    float(Inset * i), float(Inset * i), float(x2), float(y2), c);
    });
}

void ConcentricCircles(Form2State& state, Graphics& window) {
    countingLoop(state.LoopIndex, 1, Count, 1, [&](std::int32_t i) {
        const Color c = PaletteColor(12);
        // Widened to double first, so a height of 2505 centres at 1252.5.
        const double y = divide(double(state.SavedHeight), 2);
        const double x = double(valueOf(state.SavedWidth)) / 2;
        checkedCircle(window, Flag::ColorGiven, float(x), float(y), float(Inset * i), c);
    });
}

void FilledClear(Form2State& state, Graphics& window) {
    const Color c = checkedBackColor(window);
    checkedLine(window, Flag::StartGiven | Flag::ColorGiven | Flag::FilledBox, 0, 0,
                valueOf(state.SavedWidth), float(state.SavedHeight), c);
}

} // namespace lc
