/*
 * Draws hatchings, a background-coloured sweep, a moving circle and a fan of lines, scaled to the
 * saved width and height. The routines step through countingLoop on counters kept in Form1State,
 * so a counter stays one step past its last pass after a routine returns. A failed drawing call or
 * a counter overflow ends the routine midway.
 */
#include "Form1Patterns.h"

#include "core/Flags.h"
#include "core/Palette.h"
#include "patterns/CheckedCalls.h"
#include "patterns/CountingLoop.h"
#include "patterns/CountingWait.h"
#include "patterns/Numbers.h"

#include <cmath>

namespace lc {

namespace {
constexpr std::int16_t Spacing = 200;
constexpr std::int32_t BallStride = 20;
constexpr float BallRadius = 150;
constexpr std::int32_t WaitSteps = 500000;

double width(const Form1State& s) {
    return valueOf(s.SavedWidth);
}
double height(const Form1State& s) {
    return valueOf(s.SavedHeight);
}

void ball(Graphics& window, double x, double y, Color color) {
    checkedCircle(window, Flag::ColorGiven, x, y, BallRadius, color);
}

// End value shared by both diagonal families; not floored.
double diagonalEnd(const Form1State& s) {
    // For width 1000 and height 500 this is (1000 + 250) / 200 = 6.25, so the counter runs from 1
    // to 6.
    return (width(s) + height(s) / 2) / Spacing;
}
} // namespace

void countingWait(Form1State& state, std::int32_t count) {
    // The wait is the ball's speed: every step must reach the counter in memory.
    volatile std::int32_t& counter = state.DelayCounter;
    // Leaves the counter at count + 1: 500001 after a full wait of WaitSteps.
    countOn(counter, count);
}

void VerticalHatching(Form1State& state, Graphics& window) {
    state.HatchStep = Spacing;
    const double end = std::floor(width(state) / Spacing);
    // Width 1100 gives end 5 and lines at 200 to 1000; below 200 no line is drawn, yet LoopIndex
    // is still set to 1.
    countingLoop(state.LoopIndex, 1, end, 1, [&](std::int32_t i) {
        const double x = double(i) * state.HatchStep;
        checkedLine(window, Flag::StartGiven, x, 0, x, height(state));
    });
}

void HorizontalHatching(Form1State& state, Graphics& window) {
    state.HatchStep = Spacing;
    const double end = std::floor(height(state) / Spacing);
    countingLoop(state.LoopIndex, 1, end, 1, [&](std::int32_t i) {
        const double y = double(i) * state.HatchStep;
        checkedLine(window, Flag::StartGiven, 0, y, width(state), y);
    });
}

void SweepClear(Form1State& state, Graphics& window) {
    countingLoop(state.LoopIndex, 1, width(state), 1, [&](std::int32_t i) {
        // Asked anew on each pass, so a background changed during the sweep applies from the next
        // line on.
        const Color c = checkedBackColor(window);
        checkedLine(window, Flag::StartGiven | Flag::ColorGiven, i, 0, i, height(state), c);
    });
}

void RollingBall(Form1State& state, Graphics& window, Pausable& form1) {
    state.BallSteps = floorToInteger32(width(state) / BallStride);
    const double ballY = std::floor(height(state) / 2);
    // The outer loop needs a counter of its own, since both inner loops restart LoopIndex.
    countingLoop(state.PassIndex, 1, 2, 1, [&](std::int32_t) {
        countingLoop(state.LoopIndex, 1, valueOf(state.BallSteps), 1, [&](std::int32_t i) {
            const double x = double(i) * BallStride;
            ball(window, x, ballY, PaletteColor(2));
            std::int32_t count = WaitSteps;
            check(form1.Pause(count), "Pause");
            // Erases the ball by drawing the same circle in the background colour, so centre and
            // radius must match the first call.
            ball(window, x, ballY, checkedBackColor(window));
        });
        countingLoop(state.LoopIndex, 1, valueOf(state.BallSteps), 1, [&](std::int32_t i) {
            // With width 1000 and 50 steps, x runs from 980 down to 0.
            const double x = width(state) - double(i) * BallStride;
            ball(window, x, ballY, PaletteColor(2));
            // Inline, not through Form1's Pause, as the routine is written: the way
            // back makes no call into the window to wait, so none is traced.
            countingWait(state, WaitSteps);
            ball(window, x, ballY, checkedBackColor(window));
        });
    });
}

void LeftDiagonals(Form1State& state, Graphics& window) {
    state.HatchStep = Spacing;
    countingLoop(state.LoopIndex, 1, diagonalEnd(state), 1, [&](std::int32_t i) {
        const double x = double(i) * state.HatchStep;
        const Color c = PaletteColor(1);
        // Each line spans half the height sideways, hence the height / 2 in diagonalEnd. At width
        // 1000 and height 500 the sixth line starts at x = 950; a seventh would start at 1150,
        // beyond the width.
        checkedLine(window, Flag::StartGiven | Flag::ColorGiven, -height(state) / 2 + x, 0, x,
                    height(state), c);
    });
}

void RightDiagonals(Form1State& state, Graphics& window) {
    state.HatchStep = Spacing;
    countingLoop(state.LoopIndex, 1, diagonalEnd(state), 1, [&](std::int32_t i) {
        const double x = double(i) * state.HatchStep;
        const Color c = PaletteColor(1);
        // Same x values as in LeftDiagonals with the two y values swapped, so the lines lean the
        // other way.
        checkedLine(window, Flag::StartGiven | Flag::ColorGiven, -height(state) / 2 + x,
                    height(state), x, 0, c);
    });
}

void Fan(Form1State& state, Graphics& window) {
    // The counter is itself the x of the line's far end: width 1000 gives 0, 150, ... 900, seven
    // lines from one shared point, and leaves LoopIndex at 1050.
    countingLoop(state.LoopIndex, 0, width(state), 150, [&](std::int32_t x) {
        checkedLine(window, Flag::StartGiven, width(state) / 2, 100, x, height(state) - 300);
    });
}

} // namespace lc
