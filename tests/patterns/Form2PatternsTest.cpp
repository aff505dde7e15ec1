/*
 * Checks Form2's three drawings, nested rectangles, concentric circles and a filled clear, against
 * call lists built from the recorded width and the height rounded to 16 bits. Loading the form
 * records that height, so tests fix the extent when they create the run and click afterwards. Most
 * checks compare logged calls; the pixel tests look at the drawn image where corner order, pen
 * width or leftover marks matter. Repeated clicks on one form show which state is kept.
 */
#include "tests/support/Expect.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <functional>

namespace lc {
namespace {

using test::argsOf;
using test::HeadlessRun;

constexpr Color Green = Color::fromRgb(0, 128, 0);
constexpr Color Red = Color::fromRgb(255, 0, 0);
constexpr Color Back = DefaultBackColor;

// W as recorded, H as the 16-bit height recorded.
std::vector<CallArgs> rectangles(float w, std::int16_t h) {
    // Each rectangle is inset by another 150 on all four sides, and the count stays 13 whatever
    // the size. At 5000 x 3870 the 13th runs from (1950, 1950) to (3050, 1920), its second corner
    // above its first. Small extents give negative corners, such as 100 - 150 = -50; they are
    // expected unclamped and unsorted.
    std::vector<CallArgs> out;
    // The height is subtracted as an int, since a 16-bit operand is promoted, and turned into a
    // float only at the end.
    for (int i = 1; i <= 13; ++i)
        out.push_back(LineCall{0x16, float(150 * i), float(150 * i), w - float(150 * i),
                               float(h - 150 * i), Green});
    return out;
}

// The circles share one center and grow by 150 from 150 to 1950, whatever the extent, so they may
// reach past a small form.
std::vector<CallArgs> circles(float w, std::int16_t h) {
    std::vector<CallArgs> out;
    // Dividing by 2.0 keeps the half of an odd height: 3885 gives 1942.5, where integer division
    // would give 1942.
    for (int i = 1; i <= 13; ++i)
        out.push_back(CircleCall{0x02, w / 2, float(h / 2.0), float(150 * i), Red});
    return out;
}

// Two calls and no loop: the back color, then a single line call whose corners span the whole form
// from the origin. The color has to come first, as the comparison covers the order.
std::vector<CallArgs> filledClear(float w, std::int16_t h) {
    return {BackColorCall{Back}, LineCall{0x26, 0, 0, w, float(h), Back}};
}

// One button at one extent, with the results expected from it. The circle and rectangle cases end
// with a loop index of 14, one past the 13 figures.
struct Case {
    const char* button;
    QSizeF extent;
    // Given apart from the extent because the drawing uses the rounded height: 3870.6 becomes
    // 3871, which moves the first rectangle's bottom to 3721 and the circles' center to 1935.5.
    std::int16_t savedHeight;
    // Receives the width as a float and the saved height, not the height in the extent.
    std::function<std::vector<CallArgs>(float, std::int16_t)> expected;
    std::size_t spotIndex;                      // the index of one call worked out by hand
    CallArgs spot;                              // that call
    // Empty for the filled clear, which has no loop: on a fresh form the variable has not been
    // set.
    std::optional<std::int32_t> loopIndexAfter; // the loop variable once the routine ends

    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << c.button << " at " << c.extent.width() << "x" << c.extent.height();
    }
};

class Form2Patterns : public ::testing::TestWithParam<Case> {};

// Compares one hand-computed call first and then the full list, so that an error shared by the
// generator and the program's formula can still show up.
TEST_P(Form2Patterns, DrawsExactlyTheseFigures) {
    const Case& c = GetParam();
    HeadlessRun run({.form2 = c.extent});
    ASSERT_TRUE(run.started());
    // Checked before the click because the expected calls are built from this height; a wrong
    // conversion would otherwise appear as wrong figures.
    ASSERT_EQ(run.form2().state().SavedHeight, c.savedHeight);
    // Drops what was logged while the program started, so that index 0 is the first call of the
    // click.
    run.clearLog();
    ASSERT_TRUE(run.click("Form2", c.button));

    const std::vector<CallArgs> got = argsOf(run.calls("Form2"));
    // Stops the test before the indexing below if too few calls were logged.
    ASSERT_GT(got.size(), c.spotIndex);
    EXPECT_EQ(got[c.spotIndex], c.spot);
    // The width is narrowed from double to float here to match the coordinates in the calls.
    EXPECT_EQ(got, c.expected(float(c.extent.width()), c.savedHeight));
    EXPECT_EQ(run.form2().state().LoopIndex, c.loopIndexAfter);
    EXPECT_FALSE(run.backend().error());
}

// 4995 is the designed width in whole pixels; 3870.6 is recorded as the 16-bit 3871.
INSTANTIATE_TEST_SUITE_P(
    Extents, Form2Patterns,
    ::testing::Values(Case{.button = "Command1",
                           .extent = {5000, 3870},
                           .savedHeight = 3870,
                           .expected = rectangles,
                           .spotIndex = 12,
                           .spot = LineCall{0x16, 1950, 1950, 3050, 1920, Green},
                           .loopIndexAfter = 14},
                      Case{.button = "Command1",
                           .extent = {4995, 3870},
                           .savedHeight = 3870,
                           .expected = rectangles,
                           .spotIndex = 0,
                           .spot = LineCall{0x16, 150, 150, 4845, 3720, Green},
                           .loopIndexAfter = 14},
                      Case{.button = "Command1",
                           .extent = {4900, 3800},
                           .savedHeight = 3800,
                           .expected = rectangles,
                           .spotIndex = 12,
                           .spot = LineCall{0x16, 1950, 1950, 2950, 1850, Green},
                           .loopIndexAfter = 14},
                      Case{.button = "Command1",
                           .extent = {100, 100},
                           .savedHeight = 100,
                           .expected = rectangles,
                           .spotIndex = 0,
                           .spot = LineCall{0x16, 150, 150, -50, -50, Green},
                           .loopIndexAfter = 14},
                      Case{.button = "Command1",
                           .extent = {5000, 3885},
                           .savedHeight = 3885,
                           .expected = rectangles,
                           .spotIndex = 11,
                           .spot = LineCall{0x16, 1800, 1800, 3200, 2085, Green},
                           .loopIndexAfter = 14},
                      Case{.button = "Command1",
                           .extent = {5000, 3870.6},
                           .savedHeight = 3871,
                           .expected = rectangles,
                           .spotIndex = 0,
                           .spot = LineCall{0x16, 150, 150, 4850, 3721, Green},
                           .loopIndexAfter = 14},
                      Case{.button = "Command1",
                           .extent = {0, 3870},
                           .savedHeight = 3870,
                           .expected = rectangles,
                           .spotIndex = 0,
                           .spot = LineCall{0x16, 150, 150, -150, 3720, Green},
                           .loopIndexAfter = 14},
                      Case{.button = "Command2",
                           .extent = {5000, 3870},
                           .savedHeight = 3870,
                           .expected = circles,
                           .spotIndex = 12,
                           .spot = CircleCall{0x02, 2500, 1935, 1950, Red},
                           .loopIndexAfter = 14},
                      Case{.button = "Command2",
                           .extent = {4995, 3870},
                           .savedHeight = 3870,
                           .expected = circles,
                           .spotIndex = 0,
                           .spot = CircleCall{0x02, 2497.5, 1935, 150, Red},
                           .loopIndexAfter = 14},
                      Case{.button = "Command2",
                           .extent = {4900, 3800},
                           .savedHeight = 3800,
                           .expected = circles,
                           .spotIndex = 0,
                           .spot = CircleCall{0x02, 2450, 1900, 150, Red},
                           .loopIndexAfter = 14},
                      Case{.button = "Command2",
                           .extent = {100, 100},
                           .savedHeight = 100,
                           .expected = circles,
                           .spotIndex = 0,
                           .spot = CircleCall{0x02, 50, 50, 150, Red},
                           .loopIndexAfter = 14},
                      Case{.button = "Command2",
                           .extent = {5000, 3885},
                           .savedHeight = 3885,
                           .expected = circles,
                           .spotIndex = 0,
                           .spot = CircleCall{0x02, 2500, 1942.5, 150, Red},
                           .loopIndexAfter = 14},
                      Case{.button = "Command2",
                           .extent = {5000, 3870.6},
                           .savedHeight = 3871,
                           .expected = circles,
                           .spotIndex = 0,
                           .spot = CircleCall{0x02, 2500, 1935.5, 150, Red},
                           .loopIndexAfter = 14},
                      Case{.button = "Command2",
                           .extent = {0, 3870},
                           .savedHeight = 3870,
                           .expected = circles,
                           .spotIndex = 0,
                           .spot = CircleCall{0x02, 0, 1935, 150, Red},
                           .loopIndexAfter = 14},
                      Case{.button = "Command3",
                           .extent = {5000, 3870},
                           .savedHeight = 3870,
                           .expected = filledClear,
                           .spotIndex = 1,
                           .spot = LineCall{0x26, 0, 0, 5000, 3870, Back},
                           .loopIndexAfter = std::nullopt},
                      Case{.button = "Command3",
                           .extent = {4995, 3870},
                           .savedHeight = 3870,
                           .expected = filledClear,
                           .spotIndex = 1,
                           .spot = LineCall{0x26, 0, 0, 4995, 3870, Back},
                           .loopIndexAfter = std::nullopt},
                      Case{.button = "Command3",
                           .extent = {5000, 3870.6},
                           .savedHeight = 3871,
                           .expected = filledClear,
                           .spotIndex = 1,
                           .spot = LineCall{0x26, 0, 0, 5000, 3871, Back},
                           .loopIndexAfter = std::nullopt},
                      Case{.button = "Command3",
                           .extent = {0, 3870},
                           .savedHeight = 3870,
                           .expected = filledClear,
                           .spotIndex = 1,
                           .spot = LineCall{0x26, 0, 0, 0, 3870, Back},
                           .loopIndexAfter = std::nullopt}));

// The innermost rectangle comes with its lower corner above its upper one; it is
// the 1100 x 30 twip box between them, grown by the 3-pixel pen: 76 x 5 pixels,
// alone inside rectangle 12.
TEST(Form2Patterns, InnermostRectangleIsTheBoxBetweenItsCorners) {
    // At 15 twips to the pixel, the corners (1950, 1950) and (3050, 1920) fall on pixels (130,
    // 130) and (203, 128). One more pixel on each side for the pen gives 129 to 204 across and 127
    // to 131 down.
    HeadlessRun run({.form2 = QSizeF(5000, 3870)});
    run.click("Form2", "Command1");
    const QImage& image = run.image("Form2");
    // Rectangle 12 has its edges at about pixels 120 and 213 across and 120 and 138 down. The
    // search area starts two pixels inside them, so that the 3-pixel outline of that rectangle is
    // not picked up.
    const QRect insideTwelve(QPoint(122, 122), QPoint(211, 136)); // 1800..3200 x 1800..2070 twips
    // Starts as a null rectangle and grows to the bounding box of the green pixels found. If none
    // is found it stays null and the comparison below fails.
    QRect drawn;
    for (int y = insideTwelve.top(); y <= insideTwelve.bottom(); ++y)
        for (int x = insideTwelve.left(); x <= insideTwelve.right(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == qrgbOf(Green))
                drawn |= QRect(x, y, 1, 1);
    EXPECT_EQ(drawn, QRect(QPoint(129, 127), QPoint(204, 131)))
        << test::saveForInspection(image, "rectangle13");
    // The bounding box alone would also fit a hollow outline. The two long edges lie 2 pixels
    // apart and are 3 wide, so they overlap and the box has to be green throughout.
    EXPECT_EQ(test::countOther(image, Green, drawn), 0);
}

// Uses one form for five clicks, as the recorded state lives as long as the form does.
TEST(Form2Patterns, RecordCarriesOverBetweenActivations) {
    HeadlessRun run({.form2 = QSizeF(5000, 3870)});
    run.click("Form2", "Command1");
    EXPECT_EQ(run.form2().state().LoopIndex, 14);
    run.click("Form2", "Command3");
    // The clear has no loop variable of its own, so it leaves the 14 from the rectangles in place.
    EXPECT_EQ(run.form2().state().LoopIndex, 14);
    // Every pixel is back to the background, so the single filled call also removes the
    // rectangles' outlines.
    EXPECT_EQ(test::countOther(run.image("Form2"), Back), 0);
    // Cleared once before the two circle clicks and not between them, so the log gathers both
    // runs.
    run.clearLog();
    run.click("Form2", "Command2");
    EXPECT_EQ(run.form2().state().LoopIndex, 14);
    run.click("Form2", "Command2");
    const auto twice = argsOf(run.calls("Form2"));
    // The first 13 calls belong to the first click and the rest to the second. Comparing the rest
    // up to the end also catches extra calls, and equal halves show that the leftover 14 does not
    // shift the second run.
    EXPECT_EQ(std::vector(twice.begin(), twice.begin() + 13), circles(5000, 3870));
    EXPECT_EQ(std::vector(twice.begin() + 13, twice.end()), circles(5000, 3870));
}

} // namespace
} // namespace lc
