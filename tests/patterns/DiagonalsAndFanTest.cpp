/*
 * Clicks three of Form1's buttons in a headless run and compares the logged drawing calls, in
 * order, with lists generated here from the form's extent. Command5 and Command6 draw parallel
 * slanted lines, Command7 a fan from one point. First and last lines worked out by hand check the
 * generators themselves, and the form's recorded counters are checked after the clicks. The log is
 * cleared before a measured click so that it holds that click's calls alone.
 */
#include "tests/support/Expect.h"
#include "tests/support/HeadlessRun.h"

#include <gtest/gtest.h>

#include <functional>

namespace lc {
namespace {

using test::argsOf;
using test::HeadlessRun;

constexpr Color NoColor{};
constexpr Color Navy = Color::fromRgb(0, 0, 128);

// The form's size in the same units as the line coordinates.
struct Extent {
    float width, height;
};

// Line i of each family, for i = 1 .. lines.
std::vector<CallArgs> leftDiagonals(Extent e, int lines) {
    std::vector<CallArgs> out;
    for (int i = 1; i <= lines; ++i)
        out.push_back(
            LineCall{0x06, float(200 * i) - e.height / 2, 0, float(200 * i), e.height, Navy});
    return out;
}

// The same x values as leftDiagonals with the two y values swapped, so each line starts at the
// bottom and ends at the top.
std::vector<CallArgs> rightDiagonals(Extent e, int lines) {
    std::vector<CallArgs> out;
    for (int i = 1; i <= lines; ++i)
        out.push_back(
            LineCall{0x06, float(200 * i) - e.height / 2, e.height, float(200 * i), 0, Navy});
    return out;
}

// Counts from 0, unlike the diagonals: the first line ends at x = 0. All start at half the width
// and y = 100 and end 300 above the bottom, which is negative for a low form: height 100 gives
// -200.
std::vector<CallArgs> fan(Extent e, int lines) {
    std::vector<CallArgs> out;
    out.reserve(std::size_t(lines));
    for (int i = 0; i < lines; ++i)
        out.push_back(LineCall{0x04, e.width / 2, 100, float(150 * i), e.height - 300, NoColor});
    return out;
}

// One button at one extent. The diagonals' line count is (width + height / 2) / 200 rounded down:
// 5000 x 3870 gives 6935 / 200, so 34, and the loop index ends one higher at 35. The fan's index
// is itself the x value, stepping by 150 while not past the width: at 4950 the 34th line still
// lands on 4950 and the index ends at 5100.
struct Case {
    const char* button;
    Extent extent;
    std::function<std::vector<CallArgs>(Extent, int)> expected;
    int lines;
    LineCall first; // worked out by hand, to hold the generator to the numbers
    std::int32_t loopIndexAfter;
    // 200 after a diagonal; 0 after the fan, which starts from a fresh form here and does not set
    // it.
    std::int16_t hatchStepAfter;

    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << c.button << " at " << c.extent.width << "x" << c.extent.height;
    }
};

class DiagonalsAndFan : public ::testing::TestWithParam<Case> {};

TEST_P(DiagonalsAndFan, DrawsExactlyTheseLines) {
    const Case& c = GetParam();
    HeadlessRun run({.form1 = QSizeF(c.extent.width, c.extent.height)});
    ASSERT_TRUE(run.started());
    run.clearLog();
    ASSERT_TRUE(run.click("Form1", c.button));

    const std::vector<CallArgs> got = argsOf(run.calls("Form1"));
    ASSERT_EQ(got.size(), std::size_t(c.lines));
    // An extent of 100 x 100 gives the diagonals no line at all, and front() on an empty list is
    // undefined.
    if (c.lines > 0) {
        EXPECT_EQ(got.front(), CallArgs(c.first));
    }
    EXPECT_EQ(got, c.expected(c.extent, c.lines));
    EXPECT_EQ(run.form1().state().LoopIndex, c.loopIndexAfter);
    EXPECT_EQ(run.form1().state().HatchStep, c.hatchStepAfter);
    EXPECT_FALSE(run.backend().error());
}

// 4995 x 3870 is what a whole-pixel window gives for the designed size;
// 4900 x 3800 makes the diagonals' end value exactly 34.
INSTANTIATE_TEST_SUITE_P(
    Extents, DiagonalsAndFan,
    ::testing::Values(
        Case{"Command5", {5000, 3870}, leftDiagonals, 34, {6, -1735, 0, 200, 3870, Navy}, 35, 200},
        Case{"Command5", {4995, 3870}, leftDiagonals, 34, {6, -1735, 0, 200, 3870, Navy}, 35, 200},
        Case{"Command5", {4900, 3800}, leftDiagonals, 34, {6, -1700, 0, 200, 3800, Navy}, 35, 200},
        Case{"Command5", {100, 100}, leftDiagonals, 0, {}, 1, 200},
        Case{"Command5",
             {5000, 3855},
             leftDiagonals,
             34,
             {6, -1727.5f, 0, 200, 3855, Navy},
             35,
             200},
        Case{"Command5", {0, 3870}, leftDiagonals, 9, {6, -1735, 0, 200, 3870, Navy}, 10, 200},
        Case{"Command6", {5000, 3870}, rightDiagonals, 34, {6, -1735, 3870, 200, 0, Navy}, 35, 200},
        Case{"Command6", {4995, 3870}, rightDiagonals, 34, {6, -1735, 3870, 200, 0, Navy}, 35, 200},
        Case{"Command6", {4900, 3800}, rightDiagonals, 34, {6, -1700, 3800, 200, 0, Navy}, 35, 200},
        Case{"Command6", {100, 100}, rightDiagonals, 0, {}, 1, 200},
        Case{"Command6",
             {5000, 3855},
             rightDiagonals,
             34,
             {6, -1727.5f, 3855, 200, 0, Navy},
             35,
             200},
        Case{"Command6", {0, 3870}, rightDiagonals, 9, {6, -1735, 3870, 200, 0, Navy}, 10, 200},
        Case{"Command7", {5000, 3870}, fan, 34, {4, 2500, 100, 0, 3570, NoColor}, 5100, 0},
        Case{"Command7", {4995, 3870}, fan, 34, {4, 2497.5f, 100, 0, 3570, NoColor}, 5100, 0},
        Case{"Command7", {4900, 3800}, fan, 33, {4, 2450, 100, 0, 3500, NoColor}, 4950, 0},
        Case{"Command7", {4950, 3870}, fan, 34, {4, 2475, 100, 0, 3570, NoColor}, 5100, 0},
        Case{"Command7", {100, 100}, fan, 1, {4, 50, 100, 0, -200, NoColor}, 150, 0},
        Case{"Command7", {5000, 3855}, fan, 34, {4, 2500, 100, 0, 3555, NoColor}, 5100, 0},
        Case{"Command7", {0, 3870}, fan, 1, {4, 0, 100, 0, 3570, NoColor}, 150, 0}));

TEST(DiagonalsAndFan, LastLinesAtTheDesignedExtent) {
    HeadlessRun run({.form1 = QSizeF(5000, 3870)});
    for (auto [button, last] :
         {std::pair{"Command5", LineCall{6, 4865, 0, 6800, 3870, Navy}},
          std::pair{"Command6", LineCall{6, 4865, 3870, 6800, 0, Navy}},
          std::pair{"Command7", LineCall{4, 2500, 100, 4950, 3570, NoColor}}}) {
        run.clearLog();
        run.click("Form1", button);
        const auto calls = argsOf(run.calls("Form1"));
        ASSERT_FALSE(calls.empty()) << button;
        EXPECT_EQ(calls.back(), CallArgs(last)) << button;
    }
}

// The fan leaves HatchStep as a diagonal set it; each routine sets its own counter.
TEST(DiagonalsAndFan, RecordCarriesOverBetweenActivations) {
    HeadlessRun run({.form1 = QSizeF(5000, 3870)});
    run.click("Form1", "Command6");
    run.click("Form1", "Command7");
    EXPECT_EQ(run.form1().state().HatchStep, 200);
    EXPECT_EQ(run.form1().state().LoopIndex, 5100);
    // The fan left the loop index at 5100; the next diagonal has to start again from 1 to draw its
    // full 34 lines.
    run.clearLog();
    run.click("Form1", "Command5");
    EXPECT_EQ(argsOf(run.calls("Form1")), leftDiagonals({5000, 3870}, 34));
    EXPECT_EQ(run.form1().state().LoopIndex, 35);
}

} // namespace
} // namespace lc
