/*
 * Draws lines, boxes and circles through a Surface and judges them by the pixels left in its
 * image. Most tests take a surface of 100 x 80 pixels at 15 twips a pixel, so the window ends at
 * 1500 x 1200 twips, and count colours in a rectangle or along a row. Tests of the returned Figure
 * copy the image before the call, compare it pixel by pixel with the image afterwards, and hold
 * the reported rect, solid colour or parts to what changed. Tests that run through a table build a
 * new surface for each entry, so no drawing carries over.
 */
#include "surface/Surface.h"
#include "core/Flags.h"
#include "core/Palette.h"
#include "core/RuntimeError.h"
#include "tests/support/Figures.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lc {
namespace {

using test::countColor;
using test::countOther;
using test::runWidthsAlongRow;

// The tests tell figure from ground by colour alone, so these three have to differ: a count of
// Green must not pick up pixels drawn with the pen's Fore or left in Back.
constexpr Color Back = DefaultBackColor;
constexpr Color Fore = Color::fromRgb(0, 0, 255);
constexpr Color Green = Color::fromRgb(0, 128, 0);
// Without ColorGiven the colour argument has no effect and the line takes the surface's fore
// colour, which is why calls with Segment can pass {}.
constexpr std::int32_t Segment = Flag::StartGiven;
constexpr std::int32_t Colored = Flag::StartGiven | Flag::ColorGiven;

// With 15 twips a pixel and a device ratio of 1, a coordinate divided by 15 is its pixel: 600
// twips is column 40.
Surface makeSurface(int drawWidth, QSize size = {100, 80}) {
    return Surface(TwipMapping(15.0, 1.0), size, Surface::Pens{Fore, Back, drawWidth});
}

// The parameter is the draw width in pixels. Odd and even widths are both run because an even pen
// cannot lie centred on a pixel.
class PenWidth : public ::testing::TestWithParam<int> {};

TEST_P(PenWidth, SegmentsAreThatManyPixelsWide) {
    const int w = GetParam();
    Surface s = makeSurface(w);
    s.Line(Segment, 600, 0, 600, 1200, {}); // vertical at 40 px
    s.Line(Segment, 0, 450, 1500, 450, {}); // horizontal at 30 px, left part only
    // Row 60 is clear of the horizontal line at row 30, so the vertical line has to be its single
    // run.
    EXPECT_EQ(runWidthsAlongRow(s.image(), 60, Fore), std::vector<int>{w});
    // Turned by 90 degrees, column 80 of the image becomes row 80. It crosses the horizontal line
    // and stays clear of the vertical one at column 40.
    EXPECT_EQ(runWidthsAlongRow(s.image().transformed(QTransform().rotate(90)), 80, Fore),
              std::vector<int>{w});
}

TEST_P(PenWidth, OutlineBoxLeavesItsInsideUntouched) {
    const int w = GetParam();
    Surface s = makeSurface(w);
    s.Line(Colored | Flag::OutlineBox, 150, 150, 1200, 900, Green); // 10..80 x 10..60 px
    // Row 35 lies between the top edge at 10 and the bottom edge at 60, so it meets just the left
    // and right sides.
    EXPECT_EQ(runWidthsAlongRow(s.image(), 35, Green), (std::vector<int>{w, w}));
    // A QRect made from two points includes both. At width 3 this is 13..77 by 13..57, which the
    // pen may not reach whichever way it lies about the edges.
    EXPECT_EQ(countOther(s.image(), Back, QRect(QPoint(10 + w, 10 + w), QPoint(80 - w, 60 - w))),
              0);
    EXPECT_EQ(countColor(s.image(), Green, QRect(0, 0, 100, 5)), 0);
}

TEST_P(PenWidth, FilledBoxCoversItsWholeArea) {
    Surface s = makeSurface(GetParam());
    s.Line(Colored | Flag::FilledBox, 150, 150, 1200, 900, Green);
    EXPECT_EQ(countOther(s.image(), Green, QRect(QPoint(10, 10), QPoint(79, 59))), 0);
    EXPECT_EQ(countColor(s.image(), Green, QRect(0, 0, 100, 5)), 0);
}

TEST_P(PenWidth, CircleDrawnAgainInBackColorIsErased) {
    Surface s = makeSurface(GetParam());
    s.Circle(Flag::ColorGiven, 750, 600, 450, Green);
    // Without this, the check for erasure would also pass if neither circle drew anything.
    ASSERT_GT(countColor(s.image(), Green), 0);
    // The second circle has to cover each pixel of the first with the plain back colour; an edge
    // blended from two colours would leave a ring behind.
    s.Circle(Flag::ColorGiven, 750, 600, 450, s.backColor());
    EXPECT_EQ(countOther(s.image(), Back), 0) << test::saveForInspection(s.image(), "erased");
}

INSTANTIATE_TEST_SUITE_P(Widths, PenWidth, ::testing::Values(1, 2, 3));

TEST(Surface, CircleOutlineOnlyWithRadiusInTwips) {
    Surface s = makeSurface(2);
    s.Circle(Flag::ColorGiven, 750, 600, 450, Green); // centre 50,40 px, radius 30 px
    const auto runs = runWidthsAlongRow(s.image(), 40, Green);
    ASSERT_EQ(runs.size(), 2u);
    // Columns 35..64 and rows 25..54: the farthest corner is 15 pixels off both ways, about 21
    // from the centre and so well within the radius of 30.
    EXPECT_EQ(countColor(s.image(), Green, QRect(35, 25, 30, 30)), 0);
    // The circle spans columns 20 to 80, and the pen of 2 has to reach column 19. Setting the top
    // byte makes the pixel opaque, so that only red, green and blue are compared.
    EXPECT_EQ(s.image().pixel(19, 40) | 0xFF000000u, qrgbOf(Green));
    EXPECT_EQ(s.image().pixel(80, 40) | 0xFF000000u, qrgbOf(Green));
}

TEST(Surface, WithoutColorFlagTheForeColorIsUsed) {
    Surface s = makeSurface(2);
    s.Line(Segment, 600, 0, 600, 1200, Green);
    EXPECT_EQ(countColor(s.image(), Green), 0);
    EXPECT_GT(countColor(s.image(), Fore), 0);
}

TEST(Surface, PointsOutsideAreClippedAndTheDirtyRectStaysInside) {
    Surface s = makeSurface(3);
    // Both ends are 2000 pixels from the origin in each direction, yet the diagonal between them
    // passes through the window.
    const QRect dirty = s.Line(Colored, -30000, -30000, 30000, 30000, Green).rect;
    EXPECT_TRUE(s.image().rect().contains(dirty));
    EXPECT_GT(countColor(s.image(), Green), 0);
    EXPECT_TRUE(s.Line(Colored, -3000, -3000, -1500, -100, Green).rect.isEmpty());
    // The diagonal has left columns 0 to 9 long before row 50, so green here would mean that
    // clipping had changed its slope.
    EXPECT_EQ(countColor(s.image(), Green, QRect(0, 50, 10, 30)), 0);
    // The centre is at column -10 and the radius is 20 pixels, so the outline reaches into the
    // window as far as column 10.
    s.Circle(Flag::ColorGiven, -150, 600, 300, Green); // centre left of the window
    EXPECT_GT(countColor(s.image(), Green, QRect(0, 30, 10, 20)), 0);
    EXPECT_TRUE(s.Circle(Flag::ColorGiven, 3e38f, -3e38f, 150, Green).rect.isEmpty());
    EXPECT_TRUE(s.Circle(Flag::ColorGiven, NAN, 600, 150, Green).rect.isEmpty());
}

// Radii of a stamped circle (the ball's) and of a stroked one.
TEST(Surface, DirtyRectCoversEverythingDrawn) {
    // In pixels the radii are 10 and 29.8, and the centre is at 50.2 by 40.47. Off the pixel grid
    // like this, the rect has to allow for rounding too.
    for (float radius : {150.0f, 447.0f}) {
        Surface s = makeSurface(3);
        const QImage before = s.image();
        const QRect dirty = s.Circle(Flag::ColorGiven, 753, 607, radius, Green).rect;
        const QImage& after = s.image();
        // A circle that drew nothing would pass the loop below without testing it.
        ASSERT_NE(after, before);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ASSERT_TRUE(dirty.contains(x, y)) << radius << ": " << x << "," << y;
                }
            }
    }
}

// Any coordinate a call can carry, however far off the window or infinite: the
// figure is drawn or left out without undefined behaviour, and the dirty rect
// stays on the image and covers every pixel that changed.
struct FarFigure {
    const char* what;
    bool circle;
    std::int32_t flags;
    float a, b, c, d;               // Line: x1 y1 x2 y2; Circle: x y radius
    enum { No, Yes, Either } shows; // whether some pixel of the window changes
};

// In pixels this is about 6.7e10, far past the 2.1e9 a 32-bit int can hold, so it cannot be turned
// into an int before it is clipped.
constexpr float Huge = 1e12f;
constexpr float Max = std::numeric_limits<float>::max();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// What shows depends on where an edge falls. The circle from far left has its right side at -1e6 +
// 1e6 + 750 = 750 twips, column 50, so it is seen; the outline box around everything has all its
// edges outside and is not.
const FarFigure FarFigures[] = {
    {"the fan's line at a height of 1e12", false, Segment, 750, 0, 4995, Huge, FarFigure::Yes},
    {"a diagonal from far above to far below", false, Segment, -Huge, -Huge, Huge, Huge,
     FarFigure::Yes},
    {"a diagonal from the window to the largest float", false, Segment, 0, 0, Max, Max,
     FarFigure::Yes},
    {"a diagonal to infinity, direction unknown", false, Segment, 0, 0, Inf, Inf,
     FarFigure::Either},
    {"a horizontal line across all floats", false, Segment, -Max, 600, Max, 600, FarFigure::Yes},
    {"a horizontal line across infinity", false, Segment, -Inf, 600, Inf, 600, FarFigure::Yes},
    {"a vertical line across infinity", false, Segment, 600, -Inf, 600, Inf, FarFigure::Yes},
    {"a vertical line at infinity", false, Segment, Inf, 0, Inf, 1200, FarFigure::No},
    {"a line from NaN", false, Segment, NaN, 0, 600, 600, FarFigure::No},
    {"an outline box around everything", false, Colored | Flag::OutlineBox, -Inf, -Inf, Inf, Inf,
     FarFigure::No},
    {"an outline box to far away", false, Colored | Flag::OutlineBox, 150, 150, Huge, Huge,
     FarFigure::Yes},
    {"a filled box from the smallest float", false, Colored | Flag::FilledBox, -Max, -Max, 750, 600,
     FarFigure::Yes},
    {"a filled box across infinity", false, Colored | Flag::FilledBox, -Inf, 150, Inf, 300,
     FarFigure::Yes},
    {"a circle whose outline is far outside", true, Flag::ColorGiven, 750, 600, Huge, 0,
     FarFigure::No},
    {"a circle from far left reaching in", true, Flag::ColorGiven, -1e6f, 600, 1e6f + 750, 0,
     FarFigure::Yes},
    {"a circle of the largest radius at the largest centre", true, Flag::ColorGiven, Max, Max, Max,
     0, FarFigure::No},
    {"a circle of infinite radius", true, Flag::ColorGiven, 750, 600, Inf, 0, FarFigure::No},
    {"a circle of NaN radius", true, Flag::ColorGiven, 750, 600, NaN, 0, FarFigure::No},
    {"a circle at infinity", true, Flag::ColorGiven, -Inf, 600, 150, 0, FarFigure::No},
};

TEST(Surface, FarAndInfiniteCoordinatesStayDefinedAndTheDirtyRectHolds) {
    for (const FarFigure& f : FarFigures) {
        Surface s = makeSurface(3);
        // QImage shares its data until one side writes, so this copy keeps the old pixels while
        // the surface draws on.
        const QImage before = s.image();
        const QRect dirty = (f.circle ? s.Circle(f.flags, f.a, f.b, f.c, Green)
                                      : s.Line(f.flags, f.a, f.b, f.c, f.d, Green))
                                .rect;
        const QImage& after = s.image();
        // An empty rect is accepted separately because QRect::contains returns false when either
        // rectangle is null.
        EXPECT_TRUE(dirty.isEmpty() || after.rect().contains(dirty)) << f.what;
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ++changed;
                    EXPECT_TRUE(dirty.contains(x, y)) << f.what << ": " << x << "," << y;
                }
        // Either leaves open just whether pixels change; the dirty rect has already been checked
        // for such a figure as well.
        if (f.shows != FarFigure::Either) {
            EXPECT_EQ(changed > 0, f.shows == FarFigure::Yes)
                << f.what << ": " << changed << " pixels changed";
        }
    }
}

class FigureKinds : public ::testing::TestWithParam<test::FigureCase> {};

// A figure said to be solid holds its colour in every pixel of its rectangle,
// as a fill of that rectangle would leave it; the others are not said to be,
// and no figure changes a pixel outside its rectangle.
TEST_P(FigureKinds, SolidOnlyWhereEveryPixelOfTheRectangleHoldsTheColour) {
    const test::FigureCase& f = GetParam();
    for (const Color colour : test::FigureColours) {
        Surface s = makeSurface(2, QSize(test::FiguresWidth, test::FiguresHeight));
        // Two crossing lines make the ground uneven, so the comparison with the image before has
        // more than one colour to work on.
        s.Line(Colored, 0, 0, 1500, 1200, Green); // something to draw over
        s.Line(Colored, 0, 1200, 1500, 0, Color::fromRgb(255, 0, 0));
        const QImage before = s.image();
        const std::int32_t flags = f.flags | Flag::ColorGiven;
        const Figure drawn = f.circle ? s.Circle(flags, f.a, f.b, f.c, colour)
                                      : s.Line(flags, f.a, f.b, f.c, f.d, colour);
        const QImage& after = s.image();
        ASSERT_EQ(drawn.solid.has_value(), f.solid) << "colour " << colour.value;
        ASSERT_FALSE(drawn.rect.isEmpty());
        EXPECT_TRUE(after.rect().contains(drawn.rect));
        const QRgb expected = qrgbOf(colour);
        if (drawn.solid) {
            EXPECT_EQ(*drawn.solid, expected) << "colour " << colour.value;
        }
        // Counts two things together: a pixel of another colour inside a solid figure's rect, and
        // a changed pixel outside the rect. Pixels inside a figure that is not solid are left
        // unjudged.
        int wrong = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const bool inside = drawn.rect.contains(x, y);
                if ((drawn.solid && inside && after.pixel(x, y) != expected) ||
                    (!inside && after.pixel(x, y) != before.pixel(x, y)))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "colour " << colour.value;
    }
}

INSTANTIATE_TEST_SUITE_P(Surface, FigureKinds, ::testing::ValuesIn(test::FigureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line drawn again where it was drawn last holds its colour whatever was
// drawn over it in between: the surface skips only a fill that changes nothing.
TEST(Surface, FillDrawnAgainAfterOtherDrawingLands) {
    // Some cases spoil the line and some leave it whole. The narrow box covers columns 38 to 42
    // and hides it; the large circle, 60 pixels about 40,40, meets column 40 at rows -20 and 100,
    // both off the image.
    const struct {
        const char* name;
        void (*between)(Surface&);
    } cases[] = {
        {"the same line", [](Surface& s) { s.Line(Colored, 600, 0, 600, 1200, Green); }},
        {"another colour",
         [](Surface& s) { s.Line(Colored, 600, 0, 600, 1200, Color::fromRgb(255, 0, 0)); }},
        {"a circle", [](Surface& s) { s.Circle(Flag::ColorGiven, 600, 600, 150, Fore); }},
        {"a large circle", [](Surface& s) { s.Circle(Flag::ColorGiven, 600, 600, 900, Fore); }},
        {"a diagonal", [](Surface& s) { s.Line(Colored, 0, 0, 1500, 1200, Fore); }},
        {"an outline box",
         [](Surface& s) { s.Line(Colored | Flag::OutlineBox, 0, 0, 600, 600, Fore); }},
        {"a wide filled box",
         [](Surface& s) { s.Line(Colored | Flag::FilledBox, 0, 0, 1500, 1200, Fore); }},
        {"a narrow filled box",
         [](Surface& s) { s.Line(Colored | Flag::FilledBox, 570, 0, 630, 1200, Fore); }},
        {"a clear", [](Surface& s) { s.clear(QRegion(0, 0, 100, 80)); }},
        {"a line across", [](Surface& s) { s.Line(Colored, 0, 300, 1500, 300, Fore); }},
    };
    for (const auto& c : cases) {
        Surface s = makeSurface(2);
        const Figure first = s.Line(Colored, 600, 0, 600, 1200, Green);
        c.between(s);
        const Figure again = s.Line(Colored, 600, 0, 600, 1200, Green);
        // A call whose fill is skipped still has to report the same rectangle as the first.
        EXPECT_EQ(again.rect, first.rect) << c.name;
        EXPECT_EQ(countOther(s.image(), Green, again.rect), 0) << c.name;
    }
}

// A stamped circle says which rectangles it changed and their colour: each
// holds that colour, and no pixel of its rect outside them changed.
TEST(Surface, AStampedCirclesPartsAreAllItChanged) {
    // "Off the left" has its centre at column 2 with a radius of 10 pixels, so most of its left
    // half is cut away; "a dot" has no radius at all.
    const struct {
        const char* name;
        double ratio;
        float x, y, radius;
    } cases[] = {
        {"ball", 1, 600, 600, 150},        {"ball at 3", 3, 600, 600, 150},
        {"off the left", 1, 30, 600, 150}, {"off the corner", 2, 1490, 1190, 150},
        {"a dot", 1, 600, 600, 0},         {"between pixels", 3, 607, 598, 140},
    };
    for (const auto& c : cases) {
        // The image is sized in device pixels, 300 x 240 at ratio 3. The cast to int loses nothing
        // as long as the ratios in the table are whole numbers.
        Surface s(TwipMapping(15.0, c.ratio), QSize(100, 80) * int(c.ratio),
                  Surface::Pens{Fore, Back, 2});
        s.Line(Colored | Flag::FilledBox, 0, 0, 750, 1200, Fore); // something under it
        const QImage before = s.image();
        const Figure f = s.Circle(Flag::ColorGiven, c.x, c.y, c.radius, Green);
        ASSERT_TRUE(f.partsColour) << c.name;
        EXPECT_EQ(*f.partsColour, QColor(0, 128, 0).rgb()) << c.name;
        const QImage after = s.image();
        QRegion parts;
        for (const QRect& r : f.parts) {
            EXPECT_TRUE(f.rect.contains(r)) << c.name;
            EXPECT_EQ(countOther(after, Green, r), 0) << c.name;
            parts += r;
        }
        // The whole image is searched, not just the figure's rect, so a stray pixel anywhere
        // outside the parts counts.
        int changedOutside = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (!parts.contains(QPoint(x, y)) && after.pixel(x, y) != before.pixel(x, y))
                    ++changedOutside;
        EXPECT_EQ(changedOutside, 0) << c.name;
    }
}

TEST(Surface, ClearBringsBackBackground) {
    Surface s = makeSurface(2);
    s.Line(Colored | Flag::FilledBox, 0, 0, 1500, 1200, Green);
    // Clears columns 0 to 49; the green from column 50 on has to survive.
    s.clear(QRegion(0, 0, 50, 80));
    EXPECT_EQ(countOther(s.image(), Back, QRect(0, 0, 50, 80)), 0);
    EXPECT_EQ(countOther(s.image(), Green, QRect(50, 0, 50, 80)), 0);
}

TEST(Surface, EmptyClientAreaDrawsNothing) {
    Surface s = makeSurface(2, QSize(0, 0));
    EXPECT_TRUE(s.Line(Segment, 0, 0, 100, 100, {}).rect.isEmpty());
    EXPECT_TRUE(s.Circle(Flag::ColorGiven, 0, 0, 100, Green).rect.isEmpty());
}

TEST(TwipMapping, DesignedSizeIsWholePixelsAtStandardDpi) {
    // An inch has 1440 twips, so 96 dpi gives 15 a pixel. 5000 / 15 = 333.3 is cut to 333 pixels,
    // and back in twips that is 4995, not 5000.
    const TwipMapping m = TwipMapping::forLogicalDpi(96);
    EXPECT_EQ(m.twipsPerPixel(), 15.0);
    EXPECT_EQ(m.logicalSize(5000, 3870), QSize(333, 258));
    EXPECT_EQ(m.twipsOf(333), 4995.0);
}

} // namespace
} // namespace lc
