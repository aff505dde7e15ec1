#pragma once

#include "core/Graphics.h"
#include "patterns/FormState.h"

#include <cstdint>

namespace lc {

// Form1's public wait, as the ball calls it on the window.
class Pausable {
public:
    virtual ~Pausable() = default;
    virtual Status Pause(std::int32_t& count) = 0;
};

// The counting wait on DelayCounter (patterns/CountingWait.h): every one of the
// count steps is performed and stored, whatever the optimiser knows about the
// count. Form1's public Pause and the ball's inline wait both count with it.
void countingWait(Form1State& state, std::int32_t count);

void VerticalHatching(Form1State& state, Graphics& window);             // Command1
void HorizontalHatching(Form1State& state, Graphics& window);           // Command2
void SweepClear(Form1State& state, Graphics& window);                   // Command3
void RollingBall(Form1State& state, Graphics& window, Pausable& form1); // Command4
void LeftDiagonals(Form1State& state, Graphics& window);                // Command5
void RightDiagonals(Form1State& state, Graphics& window);               // Command6
void Fan(Form1State& state, Graphics& window);                          // Command7

} // namespace lc
