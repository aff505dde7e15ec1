/*
 * Checks Form1's two hatchings and its line-by-line clear by comparing the calls logged for a
 * click with lists built from the extent. The parameterized test covers the exact calls, their
 * number and the counters left behind; two further tests look at the resulting pixels and at a
 * repeated click. Each test makes its own headless run, so no state passes between them.
 */
#include "tests/support/Expect.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace lc {
namespace {

using test::argsOf;
using test::HeadlessRun;

constexpr Color NoColor{};
constexpr Color Back = DefaultBackColor;

struct Extent {
    float width, height;
};

// Lines stand at multiples of 200 up to and including the width. Width 4995 gives 24.975, so 24
// lines with the last at 4800; width 200 still gives one, on the edge, and 199 none.
std::vector<CallArgs> verticalHatching(Extent e) {
    std::vector<CallArgs> out;
    for (int i = 1; i <= int(std::floor(e.width / 200.0)); ++i)
        out.push_back(LineCall{0x04, 200.0f * float(i), 0, 200.0f * float(i), e.height, NoColor});
    return out;
}

// The same rule applied to the height: 3870 gives 19.35, so 19 lines with the last at y = 3800.
std::vector<CallArgs> horizontalHatching(Extent e) {
    std::vector<CallArgs> out;
    for (int i = 1; i <= int(std::floor(e.height / 200.0)); ++i)
        out.push_back(LineCall{0x04, 0, 200.0f * float(i), e.width, 200.0f * float(i), NoColor});
    return out;
}

std::vector<CallArgs> sweepClear(Extent e) {
    std::vector<CallArgs> out;
    for (int i = 1; float(i) <= e.width; ++i) {
        out.push_back(BackColorCall{Back});
        out.push_back(LineCall{0x06, float(i), 0, float(i), e.height, Back});
    }
    return out;
}

struct Case {
    const char* button;
    Extent extent;
    std::function<std::vector<CallArgs>(Extent)> expected;
    // Line calls alone, written out by hand so that the count does not depend on the generator.
    std::size_t lines;
    // One past the last line drawn, so 1 when the loop draws nothing.
    std::int32_t loopIndexAfter;
    std::int16_t hatchStepAfter;

    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << c.button << " at " << c.extent.width << "x" << c.extent.height;
    }
};

class HatchingAndSweep : public ::testing::TestWithParam<Case> {};

TEST_P(HatchingAndSweep, DrawsExactlyTheseLines) {
    const Case& c = GetParam();
    HeadlessRun run({.form1 = QSizeF(c.extent.width, c.extent.height)});
    ASSERT_TRUE(run.started());
    run.clearLog();
    ASSERT_TRUE(run.click("Form1", c.button));

    const std::vector<CallArgs> got = argsOf(run.calls("Form1"));
    const std::vector<CallArgs> want = c.expected(c.extent);
    std::size_t lines = 0;
    // Adds 1 for each line call and skips the back color calls, which make up half of the sweep's
    // list.
    for (const CallArgs& a : got)
        lines += std::holds_alternative<LineCall>(a);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(got, want);
    EXPECT_EQ(run.form1().state().LoopIndex, c.loopIndexAfter);
    EXPECT_EQ(run.form1().state().HatchStep, c.hatchStepAfter);
    EXPECT_FALSE(run.backend().error());
}

// 4995 x 3870 is what a whole-pixel window gives for the designed size.
INSTANTIATE_TEST_SUITE_P(
    Extents, HatchingAndSweep,
    ::testing::Values(Case{"Command1", {5000, 3870}, verticalHatching, 25, 26, 200},
                      Case{"Command1", {4995, 3870}, verticalHatching, 24, 25, 200},
                      Case{"Command1", {200, 100}, verticalHatching, 1, 2, 200},
                      Case{"Command1", {199, 100}, verticalHatching, 0, 1, 200},
                      Case{"Command2", {5000, 3870}, horizontalHatching, 19, 20, 200},
                      Case{"Command2", {4995, 3870.5f}, horizontalHatching, 19, 20, 200},
                      Case{"Command2", {5000, 199}, horizontalHatching, 0, 1, 200},
                      Case{"Command3", {5000, 3870}, sweepClear, 5000, 5001, 0},
                      Case{"Command3", {4995, 3870}, sweepClear, 4995, 4996, 0},
                      Case{"Command3", {10.5f, 3870}, sweepClear, 10, 11, 0},
                      Case{"Command3", {0, 3870}, sweepClear, 0, 1, 0}));

// Draws with four buttons first, so that the clear has marks to remove over much of the image.
TEST(HatchingAndSweep, SweepClearLeavesTheRecordedExtentBackground) {
    HeadlessRun run;
    for (const char* b : {"Command1", "Command2", "Command7", "Command5"})
        run.click("Form1", b);
    run.click("Form1", "Command3");
    const QImage& image = run.image("Form1");
    int other = 0;
    // Setting the alpha byte to full leaves only the color to compare.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += (image.pixel(x, y) | 0xFF000000u) != qrgbOf(Back);
    EXPECT_EQ(other, 0);
}

// The log is cleared between the clicks; otherwise the second list would hold the first click's
// lines as well.
TEST(HatchingAndSweep, RepeatedActivationDrawsTheSameLines) {
    HeadlessRun run;
    run.clearLog();
    run.click("Form1", "Command1");
    const auto first = argsOf(run.calls("Form1"));
    run.clearLog();
    run.click("Form1", "Command1");
    EXPECT_EQ(argsOf(run.calls("Form1")), first);
}

} // namespace
} // namespace lc
