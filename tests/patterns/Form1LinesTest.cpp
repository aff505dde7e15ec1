// Form1's six routines of straight lines (hatchings, sweep clear, diagonals,
// fan): every call each makes, at the designed extent and at the edges of
// their loops, and what they leave in the window's record.
#include "tests/support/Expect.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace lc {
namespace {

using test::argsOf;
using test::HeadlessRun;

// Expected where a routine passes no colour of its own. In these tables it goes with 0x04, while
// lines with 0x06 carry a real colour.
constexpr Color NoColor{};
constexpr Color Back = DefaultBackColor;
constexpr Color Navy = Color::fromRgb(0, 0, 128);

struct Extent {
    float width, height;
};

// The calls of line i of each routine, for i = 1 .. lines.
std::vector<CallArgs> verticalHatching(Extent e, int lines) {
    // Lines stand at x = 200, 400 and so on, each over the full height. The right edge is
    // included: width 5000 gives 25 lines with the last at 5000, and width 4995 gives only 24.
    std::vector<CallArgs> out;
    for (int i = 1; i <= lines; ++i)
        out.push_back(LineCall{0x04, 200.0f * float(i), 0, 200.0f * float(i), e.height, NoColor});
    return out;
}

std::vector<CallArgs> horizontalHatching(Extent e, int lines) {
    // The same spacing going down: height 3870 gives 19 lines, the last at y = 3800, since the
    // next at 4000 is past the extent.
    std::vector<CallArgs> out;
    for (int i = 1; i <= lines; ++i)
        out.push_back(LineCall{0x04, 0, 200.0f * float(i), e.width, 200.0f * float(i), NoColor});
    return out;
}

// Each line in the colour read just before it.
std::vector<CallArgs> sweepClear(Extent e, int lines) {
    std::vector<CallArgs> out;
    // Two calls for each line, so 5000 lines make 10000 entries here although Case::lines counts
    // only the LineCalls.
    for (int i = 1; i <= lines; ++i) {
        out.push_back(BackColorCall{Back});
        out.push_back(LineCall{0x06, float(i), 0, float(i), e.height, Back});
    }
    return out;
}

std::vector<CallArgs> leftDiagonals(Extent e, int lines) {
    // Every line ends at the bottom at 200 * i and starts at the top half the height further left.
    // At height 3870 the first runs from 200 - 1935 = -1735 to 200, so it begins outside the
    // window.
    std::vector<CallArgs> out;
    for (int i = 1; i <= lines; ++i)
        out.push_back(
            LineCall{0x06, float(200 * i) - e.height / 2, 0, float(200 * i), e.height, Navy});
    return out;
}

std::vector<CallArgs> rightDiagonals(Extent e, int lines) {
    // The same x values as leftDiagonals with top and bottom exchanged, which leans the lines the
    // other way.
    std::vector<CallArgs> out;
    for (int i = 1; i <= lines; ++i)
        out.push_back(
            LineCall{0x06, float(200 * i) - e.height / 2, e.height, float(200 * i), 0, Navy});
    return out;
}

// The fan counts from 0, so its line i is the (i + 1)-th.
std::vector<CallArgs> fan(Extent e, int lines) {
    std::vector<CallArgs> out;
    // All lines start at the middle of the width, 100 down, and end 150 apart on one level 300
    // above the bottom. With 34 lines the last has i = 33 and ends at x = 4950.
    for (int i = 0; i < lines; ++i)
        out.push_back(LineCall{0x04, e.width / 2, 100, float(150 * i), e.height - 300, NoColor});
    return out;
}

// One button pressed at one extent, with the calls it must make and the record it must leave. The
// expected calls come from a generator, which is given the extent and the number of lines.
struct Case {
    const char* button;
    Extent extent;
    std::function<std::vector<CallArgs>(Extent, int)> expected;
    // The number of LineCalls, stated here rather than computed, so that the loop's end is checked
    // against a plain number.
    int lines;
    // Left empty where the routine draws no line, as there is no first line to compare.
    std::optional<LineCall> first; // worked out by hand, to hold the generator to the numbers
    // The counter as the loop leaves it, one step past the last line: 26 after 25 hatching lines.
    // The fan's counter goes in steps of 150, so 34 lines leave 34 * 150 = 5100.
    std::int32_t loopIndexAfter;
    // 200 after the hatchings and diagonals. The sweep and the fan do not set it, so after a fresh
    // start it is still 0.
    std::int16_t hatchStepAfter;

    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << c.button << " at " << c.extent.width << "x" << c.extent.height;
    }
};

class Form1Lines : public ::testing::TestWithParam<Case> {};

TEST_P(Form1Lines, DrawsExactlyTheseLines) {
    const Case& c = GetParam();
    // Each case starts a program of its own, so the record values checked at the end come from
    // this one click.
    HeadlessRun run({.form1 = QSizeF(c.extent.width, c.extent.height)});
    ASSERT_TRUE(run.started());
    // Drops the calls made while starting, so that the log holds only what the click causes.
    run.clearLog();
    ASSERT_TRUE(run.click("Form1", c.button));

    const std::vector<CallArgs> got = argsOf(run.calls("Form1"));
    std::vector<LineCall> lines;
    for (const CallArgs& a : got)
        if (const auto* line = std::get_if<LineCall>(&a))
            lines.push_back(*line);
    // Stops the test on a wrong count, before front() below could be called on an empty list.
    ASSERT_EQ(lines.size(), std::size_t(c.lines));
    if (c.first)
        EXPECT_EQ(CallArgs(lines.front()), CallArgs(*c.first));
    // Compares the whole sequence in order, including calls other than lines, such as the sweep's
    // colour reads. An extra or misplaced call fails here even when the lines are right.
    EXPECT_EQ(got, c.expected(c.extent, c.lines));
    EXPECT_EQ(run.form1().state().LoopIndex, c.loopIndexAfter);
    EXPECT_EQ(run.form1().state().HatchStep, c.hatchStepAfter);
    EXPECT_FALSE(run.backend().error());
}

// 4995 x 3870 is what a whole-pixel window gives for the designed size;
// 4900 x 3800 makes the diagonals' end value exactly 34.
INSTANTIATE_TEST_SUITE_P(
    HatchingAndSweep, Form1Lines,
    ::testing::Values(
        Case{"Command1",
             {5000, 3870},
             verticalHatching,
             25,
             {{4, 200, 0, 200, 3870, NoColor}},
             26,
             200},
        Case{"Command1",
             {4995, 3870},
             verticalHatching,
             24,
             {{4, 200, 0, 200, 3870, NoColor}},
             25,
             200},
        Case{"Command1", {200, 100}, verticalHatching, 1, {{4, 200, 0, 200, 100, NoColor}}, 2, 200},
        Case{"Command1", {199, 100}, verticalHatching, 0, {}, 1, 200},
        Case{"Command2",
             {5000, 3870},
             horizontalHatching,
             19,
             {{4, 0, 200, 5000, 200, NoColor}},
             20,
             200},
        Case{"Command2",
             {4995, 3870.5f},
             horizontalHatching,
             19,
             {{4, 0, 200, 4995, 200, NoColor}},
             20,
             200},
        Case{"Command2", {5000, 199}, horizontalHatching, 0, {}, 1, 200},
        Case{"Command3", {5000, 3870}, sweepClear, 5000, {{6, 1, 0, 1, 3870, Back}}, 5001, 0},
        Case{"Command3", {4995, 3870}, sweepClear, 4995, {{6, 1, 0, 1, 3870, Back}}, 4996, 0},
        Case{"Command3", {10.5f, 3870}, sweepClear, 10, {{6, 1, 0, 1, 3870, Back}}, 11, 0},
        Case{"Command3", {0, 3870}, sweepClear, 0, {}, 1, 0}));

// The diagonals' counts follow (width + height / 2) / 200 rounded down: 5000 x 3870 gives 6935 /
// 200, so 34, and width 0 still gives 1935 / 200, so 9. The fan includes an end point that falls
// exactly on the width, so 4950 gives 34 lines but 4900 gives 33, and width 0 still gives one.
INSTANTIATE_TEST_SUITE_P(
    DiagonalsAndFan, Form1Lines,
    ::testing::Values(
        Case{
            "Command5", {5000, 3870}, leftDiagonals, 34, {{6, -1735, 0, 200, 3870, Navy}}, 35, 200},
        Case{
            "Command5", {4995, 3870}, leftDiagonals, 34, {{6, -1735, 0, 200, 3870, Navy}}, 35, 200},
        Case{
            "Command5", {4900, 3800}, leftDiagonals, 34, {{6, -1700, 0, 200, 3800, Navy}}, 35, 200},
        Case{"Command5", {100, 100}, leftDiagonals, 0, {}, 1, 200},
        Case{"Command5",
             {5000, 3855},
             leftDiagonals,
             34,
             {{6, -1727.5f, 0, 200, 3855, Navy}},
             35,
             200},
        Case{"Command5", {0, 3870}, leftDiagonals, 9, {{6, -1735, 0, 200, 3870, Navy}}, 10, 200},
        Case{"Command6",
             {5000, 3870},
             rightDiagonals,
             34,
             {{6, -1735, 3870, 200, 0, Navy}},
             35,
             200},
        Case{"Command6",
             {4995, 3870},
             rightDiagonals,
             34,
             {{6, -1735, 3870, 200, 0, Navy}},
             35,
             200},
        Case{"Command6",
             {4900, 3800},
             rightDiagonals,
             34,
             {{6, -1700, 3800, 200, 0, Navy}},
             35,
             200},
        Case{"Command6", {100, 100}, rightDiagonals, 0, {}, 1, 200},
        Case{"Command6",
             {5000, 3855},
             rightDiagonals,
             34,
             {{6, -1727.5f, 3855, 200, 0, Navy}},
             35,
             200},
        Case{"Command6", {0, 3870}, rightDiagonals, 9, {{6, -1735, 3870, 200, 0, Navy}}, 10, 200},
        Case{"Command7", {5000, 3870}, fan, 34, {{4, 2500, 100, 0, 3570, NoColor}}, 5100, 0},
        Case{"Command7", {4995, 3870}, fan, 34, {{4, 2497.5f, 100, 0, 3570, NoColor}}, 5100, 0},
        Case{"Command7", {4900, 3800}, fan, 33, {{4, 2450, 100, 0, 3500, NoColor}}, 4950, 0},
        Case{"Command7", {4950, 3870}, fan, 34, {{4, 2475, 100, 0, 3570, NoColor}}, 5100, 0},
        Case{"Command7", {100, 100}, fan, 1, {{4, 50, 100, 0, -200, NoColor}}, 150, 0},
        Case{"Command7", {5000, 3855}, fan, 34, {{4, 2500, 100, 0, 3555, NoColor}}, 5100, 0},
        Case{"Command7", {0, 3870}, fan, 1, {{4, 0, 100, 0, 3570, NoColor}}, 150, 0}));

// Holds the far end of the loops to numbers worked out by hand, as Case::first does for the start.
// The last diagonal, for example, has i = 34: 200 * 34 = 6800, less 1935 is 4865.
TEST(Form1Lines, LastLinesAtTheDesignedExtent) {
    HeadlessRun run({.form1 = QSizeF(5000, 3870)});
    for (auto [button, last] :
         {std::pair{"Command1", LineCall{4, 5000, 0, 5000, 3870, NoColor}},
          std::pair{"Command2", LineCall{4, 0, 3800, 5000, 3800, NoColor}},
          std::pair{"Command5", LineCall{6, 4865, 0, 6800, 3870, Navy}},
          std::pair{"Command6", LineCall{6, 4865, 3870, 6800, 0, Navy}},
          std::pair{"Command7", LineCall{4, 2500, 100, 4950, 3570, NoColor}}}) {
        // One program serves all the buttons, so the log is emptied before each click and back()
        // belongs to that button alone.
        run.clearLog();
        run.click("Form1", button);
        const auto calls = argsOf(run.calls("Form1"));
        ASSERT_FALSE(calls.empty()) << button;
        EXPECT_EQ(calls.back(), CallArgs(last)) << button;
    }
}

TEST(Form1Lines, SweepClearLeavesTheRecordedExtentBackground) {
    HeadlessRun run;
    // Puts lines of several directions and colours into the image first, so the sweep has
    // something to clear.
    for (const char* b : {"Command1", "Command2", "Command7", "Command5"})
        run.click("Form1", b);
    run.click("Form1", "Command3");
    const QImage& image = run.image("Form1");
    int other = 0;
    // Counts the pixels that differ from the background. The alpha bits are set before comparing,
    // so only the colour decides.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += (image.pixel(x, y) | 0xFF000000u) != qrgbOf(Back);
    EXPECT_EQ(other, 0);
}

TEST(Form1Lines, RepeatedActivationDrawsTheSameLines) {
    HeadlessRun run;
    run.clearLog();
    run.click("Form1", "Command1");
    // A copy, so it outlasts the clearLog() that follows.
    const auto first = argsOf(run.calls("Form1"));
    run.clearLog();
    run.click("Form1", "Command1");
    EXPECT_EQ(argsOf(run.calls("Form1")), first);
}

// The fan leaves HatchStep as a diagonal set it; each routine sets its own counter.
TEST(Form1Lines, RecordCarriesOverBetweenActivations) {
    HeadlessRun run({.form1 = QSizeF(5000, 3870)});
    // The diagonal sets HatchStep to 200 and the fan after it leaves that alone, while LoopIndex
    // becomes the fan's own 5100.
    run.click("Form1", "Command6");
    run.click("Form1", "Command7");
    EXPECT_EQ(run.form1().state().HatchStep, 200);
    EXPECT_EQ(run.form1().state().LoopIndex, 5100);
    run.clearLog();
    // Starting from the fan's 5100, the diagonals must still count from 1: all 34 lines come again
    // and LoopIndex ends at 35.
    run.click("Form1", "Command5");
    EXPECT_EQ(argsOf(run.calls("Form1")), leftDiagonals({5000, 3870}, 34));
    EXPECT_EQ(run.form1().state().LoopIndex, 35);
}

} // namespace
} // namespace lc
