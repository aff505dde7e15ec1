/*
 * Checks the text formatEntry gives for an event or a call. Each row of the table holds an entry
 * and the exact line expected for it, and the parameterised test formats the one and compares it
 * with the other. The expected lines are written out in full, so a change to spacing, number style
 * or hex width has to be made in the rows as well.
 */
#include "runtime/CallFormat.h"
#include "tests/support/Expect.h"

#include <gtest/gtest.h>

#include <string>

namespace lc {
namespace {

struct LineCase {
    std::variant<Event, Call> entry;
    const char* line;

    // GoogleTest finds this through the argument's type and shows a failing row by its expected
    // line, not as raw bytes.
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.line; }
};

class TraceLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TraceLine, PrintsAsWorkedOutByHand) {
    EXPECT_EQ(formatEntry(GetParam().entry), GetParam().line);
}

// Taking CallArgs lets a row pass a bare struct such as ShowCall{}, which converts on the way in.
Call call(const char* form, CallArgs args) {
    return Call{form, args};
}

// Two hex digits are the least a flag gets, not a limit: 0x04 is padded, 0x1FF keeps its three.
// The last row writes the smallest int as a subtraction because the literal 2147483648 does not
// fit a 32-bit int before the minus applies.
INSTANTIATE_TEST_SUITE_P(
    Entries, TraceLine,
    ::testing::Values(
        LineCase{Event{"Form1", EventKind::Load}, "Form1 Load"},
        LineCase{Event{"Form2", EventKind::Visible}, "Form2 visible"},
        LineCase{Event{"Form1", EventKind::Click, "Command4"}, "Form1 Click Command4"},
        LineCase{call("Form2", ShowCall{}), "Form2 Show"},
        LineCase{call("Form1", ScaleWidthCall{4995}), "Form1 ScaleWidth 4995"},
        LineCase{call("Form2", ScaleHeightCall{32767.5f}), "Form2 ScaleHeight 32767.5"},
        LineCase{call("Form1", BackColorCall{Color::fromRgb(240, 240, 240)}),
                 "Form1 BackColor 0x00F0F0F0"},
        LineCase{call("Form1", LineCall{0x04, 200, 0, 200, 3870, Color{}}),
                 "Form1 Line 0x04 200 0 200 3870 0x00000000"},
        LineCase{call("Form1", CircleCall{0x02, 20, 1935, 150, Color::fromRgb(0, 128, 0)}),
                 "Form1 Circle 0x02 20 1935 150 0x00008000"},
        LineCase{call("Form1", PauseCall{500000}), "Form1 Pause 500000"},
        // Flags and colours: fixed width, upper-case hex.
        LineCase{call("Form2", LineCall{0x1E, -1727.5f, 2497.5f, 0, 0, Color{0x00ABCDEF}}),
                 "Form2 Line 0x1E -1727.5 2497.5 0 0 0x00ABCDEF"},
        LineCase{call("Form2", LineCall{0x1FF, 0, 0, 0, 0, Color{0x1}}),
                 "Form2 Line 0x1FF 0 0 0 0 0x00000001"},
        // Single-precision values in their shortest form: 0.1f is not 0.10000000149011612,
        // 3870.4f is not 3870.39990234375; a whole number is printed whole (123456789
        // is held as 123456792).
        LineCase{call("Form1", CircleCall{0x02, 0.1f, 3870.4f, 123456789.f, Color{}}),
                 "Form1 Circle 0x02 0.1 3870.4 123456792 0x00000000"},
        LineCase{call("Form1", CircleCall{0x02, 1e10f, 1e-7f, -0.f, Color{}}),
                 "Form1 Circle 0x02 1e+10 1e-07 -0 0x00000000"},
        LineCase{call("Form1", PauseCall{-2147483647 - 1}), "Form1 Pause -2147483648"}));

} // namespace
} // namespace lc
