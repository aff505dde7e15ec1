#pragma once

#include "patterns/FormState.h"
#include "surface/Graphics.h"

#include <cstdint>

namespace lc {

// Form1's public wait, as the ball calls it on the window.
class Pausable {
public:
    virtual ~Pausable() = default;
    virtual Status Pause(std::int32_t& count) = 0;
};

// The counting wait: DelayCounter is set to 1, then, for a count of 1 or more,
// raised by one count times. Every step is performed and stored; an addition
// past the 32-bit range raises Overflow. The count is read once.
void CountingWait(Form1State& state, const std::int32_t& count);

void VerticalHatching(Form1State& state, Graphics& window);             // Command1
void HorizontalHatching(Form1State& state, Graphics& window);           // Command2
void SweepClear(Form1State& state, Graphics& window);                   // Command3
void RollingBall(Form1State& state, Graphics& window, Pausable& form1); // Command4
void LeftDiagonals(Form1State& state, Graphics& window);                // Command5
void RightDiagonals(Form1State& state, Graphics& window);               // Command6
void Fan(Form1State& state, Graphics& window);                          // Command7

} // namespace lc
