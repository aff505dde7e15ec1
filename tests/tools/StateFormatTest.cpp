/*
 * Fixes the exact text formatState gives for the state of each form: the form's name, then its
 * fields in declaration order, with a field that holds no value printed as empty.
 */
#include "tools/StateFormat.h"

#include <gtest/gtest.h>

namespace lc::trace {
namespace {

TEST(StateFormat, Form1FieldsInDeclarationOrderWithEmptyOnes) {
    EXPECT_EQ(formatState("Form1", Form1State{}),
              "Form1 state DelayCounter=0 LoopIndex=empty PassIndex=empty BallSteps=empty "
              "SavedWidth=empty SavedHeight=empty HatchStep=0");

    Form1State s;
    s.DelayCounter = -7;
    s.LoopIndex = 26;
    s.BallSteps = 0; // a stored 0 is a value, not empty
    s.SavedWidth = 4995.5f;
    // 0.1f is not exactly 0.1 in binary, yet it has to be printed without the excess digits.
    s.SavedHeight = 0.1f;
    s.HatchStep = -32768;
    EXPECT_EQ(formatState("Form1", s),
              "Form1 state DelayCounter=-7 LoopIndex=26 PassIndex=empty BallSteps=0 "
              "SavedWidth=4995.5 SavedHeight=0.1 HatchStep=-32768");
}

TEST(StateFormat, Form2FieldsInDeclarationOrderWithEmptyOnes) {
    EXPECT_EQ(formatState("Form2", Form2State{}),
              "Form2 state LoopIndex=empty SavedWidth=empty SavedHeight=0");
    // The braces fill the members in declaration order, so reordering them in the struct changes
    // this result.
    EXPECT_EQ(formatState("Form2", Form2State{14, 3870.5f, 3870}),
              "Form2 state LoopIndex=14 SavedWidth=3870.5 SavedHeight=3870");
}

} // namespace
} // namespace lc::trace
