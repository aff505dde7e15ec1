/*
 * Declares the three drawing routines of Form2, which read the window size kept in Form2State.
 */
#pragma once

#include "core/Graphics.h"
#include "patterns/FormState.h"

namespace lc {

void NestedRectangles(Form2State& state, Graphics& window);  // Command1
void ConcentricCircles(Form2State& state, Graphics& window); // Command2
void FilledClear(Form2State& state, Graphics& window);       // Command3

} // namespace lc
