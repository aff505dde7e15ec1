// Figures on screens of several device pixel ratios: windows keep their size in
// twips, pens are whole device pixels wide, and every figure is crisp.
#include "core/Flags.h"
#include "surface/Surface.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <QBitmap>

#include <array>
#include <cmath>
#include <cstring>
#include <ostream>

namespace lc {
namespace {

using test::countColor;
using test::countOther;
using test::runWidthsAlongRow;

constexpr Color Back = DefaultBackColor;
constexpr Color Blue = Color::fromRgb(0, 0, 255);
constexpr Color Navy = Color::fromRgb(0, 0, 128);
constexpr Color Green = Color::fromRgb(0, 128, 0);

struct Density {
    double ratio;
    QSize deviceSize; // of the designed 333 x 258 logical pixels
    int pen2;         // device pixels of a DrawWidth 2 pen (Form1)
    int pen3;         // and of DrawWidth 3 (Form2)
};

std::ostream& operator<<(std::ostream& os, const Density& d) {
    return os << "ratio " << d.ratio;
}

const Density Densities[] = {
    {1.0, {333, 258}, 2, 3},
    {1.25, {417, 323}, 3, 4},
    {1.5, {500, 387}, 3, 5},
    {2.0, {666, 516}, 4, 6},
};

TwipMapping mappingAt(double ratio) {
    return TwipMapping(15.0, ratio);
}

// Every pixel is one of the two colours: nothing blended.
void expectOnlyTwoColours(const QImage& image, Color a, Color b) {
    EXPECT_EQ(countColor(image, a) + countColor(image, b), image.width() * image.height())
        << test::saveForInspection(image, "blended");
}

// Each row of the image is the same as the first: lines that run top to bottom
// keep their columns (so their width) along their whole length. A last row that
// the client area covers only in part is left out.
bool rowsAllAlike(const QImage& image, double clientHeight) {
    const auto bytes = static_cast<std::size_t>(image.width()) * 4;
    for (int y = 1; y < int(clientHeight); ++y)
        if (std::memcmp(image.constScanLine(y), image.constScanLine(0), bytes) != 0)
            return false;
    return true;
}

QImage transposed(const QImage& image) {
    return image.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

class AtDensity : public ::testing::TestWithParam<Density> {
protected:
    test::HeadlessRun run{test::HeadlessRun::Options{.mapping = mappingAt(GetParam().ratio)}};
};

TEST_P(AtDensity, WindowsKeepTheirSizeInTwips) {
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.form1().state().SavedWidth, 4995.0f);
    EXPECT_EQ(run.form1().state().SavedHeight, 3870.0f);
    EXPECT_EQ(run.form2().state().SavedHeight, 3870);
    EXPECT_EQ(run.image("Form1").size(), GetParam().deviceSize);
    EXPECT_EQ(run.image("Form2").size(), GetParam().deviceSize);
}

TEST_P(AtDensity, HatchingLinesAreCrispAndEvenlyWide) {
    ASSERT_TRUE(run.click("Form1", "Command1"));
    const QImage vertical = run.image("Form1").copy();
    expectOnlyTwoColours(vertical, Blue, Back);
    EXPECT_EQ(runWidthsAlongRow(vertical, 0, Blue), std::vector<int>(24, GetParam().pen2));
    EXPECT_TRUE(rowsAllAlike(vertical, 258 * GetParam().ratio))
        << test::saveForInspection(vertical, "vertical");

    ASSERT_TRUE(run.click("Form1", "Command3")); // the sweep clear
    ASSERT_EQ(countOther(run.image("Form1"), Back), 0);
    ASSERT_TRUE(run.click("Form1", "Command2"));
    const QImage horizontal = transposed(run.image("Form1"));
    expectOnlyTwoColours(horizontal, Blue, Back);
    EXPECT_EQ(runWidthsAlongRow(horizontal, 0, Blue), std::vector<int>(19, GetParam().pen2));
    EXPECT_TRUE(rowsAllAlike(horizontal, 333 * GetParam().ratio))
        << test::saveForInspection(horizontal, "horizontal");
}

TEST_P(AtDensity, SlantedFiguresAreCrisp) {
    ASSERT_TRUE(run.click("Form1", "Command5"));
    ASSERT_TRUE(run.click("Form1", "Command7")); // the fan, in the fore colour
    const QImage& image = run.image("Form1");
    EXPECT_EQ(countColor(image, Navy) + countColor(image, Blue) + countColor(image, Back),
              image.width() * image.height())
        << test::saveForInspection(image, "slanted");
    ASSERT_TRUE(run.click("Form2", "Command2"));
    expectOnlyTwoColours(run.image("Form2"), Color::fromRgb(255, 0, 0), Back);
}

TEST_P(AtDensity, NestedRectanglesHaveEdgesOfThePenWidth) {
    ASSERT_TRUE(run.click("Form2", "Command1"));
    const QImage& image = run.image("Form2");
    expectOnlyTwoColours(image, Green, Back);
    // 1000 twips in from the top and from the left: the sides of the six outer
    // rectangles (the inner ones are too small to reach there), all alike.
    const int at = int(run.backend().window("Form2")->surface->mapping().lengthToDevice(1000));
    EXPECT_EQ(runWidthsAlongRow(image, at, Green), std::vector<int>(12, GetParam().pen3));
    EXPECT_EQ(runWidthsAlongRow(transposed(image), at, Green),
              std::vector<int>(12, GetParam().pen3));
}

INSTANTIATE_TEST_SUITE_P(Ratios, AtDensity, ::testing::ValuesIn(Densities));

// A box and the four lines along its sides, at the same twips.
struct BoxCase {
    double ratio;
    int drawWidth;
    float x1, y1, x2, y2;
};

std::ostream& operator<<(std::ostream& os, const BoxCase& c) {
    return os << "ratio " << c.ratio << " width " << c.drawWidth << " box " << c.x1 << "," << c.y1
              << " " << c.x2 << "," << c.y2;
}

class BoxAgainstLines : public ::testing::TestWithParam<BoxCase> {
protected:
    Surface surface() const {
        const BoxCase& c = GetParam();
        const TwipMapping m = mappingAt(c.ratio);
        return Surface(m, QSize(int(120 * c.ratio), int(100 * c.ratio)),
                       Surface::Pens{Blue, Back, c.drawWidth});
    }
};

TEST_P(BoxAgainstLines, BoxesMeetThePixelEdgesOfLines) {
    const BoxCase& c = GetParam();
    Surface box = surface();
    box.Line(Flag::StartGiven | Flag::OutlineBox, c.x1, c.y1, c.x2, c.y2, {});
    Surface lines = surface();
    lines.Line(Flag::StartGiven, c.x1, c.y1, c.x1, c.y2, {});
    lines.Line(Flag::StartGiven, c.x2, c.y1, c.x2, c.y2, {});
    lines.Line(Flag::StartGiven, c.x1, c.y1, c.x2, c.y1, {});
    lines.Line(Flag::StartGiven, c.x1, c.y2, c.x2, c.y2, {});
    const QPoint mid = box.mapping().toDevice((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2).toPoint();
    const auto sides = runWidthsAlongRow(box.image(), mid.y(), Blue);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(box.image().copy(0, mid.y(), box.image().width(), 1),
              lines.image().copy(0, mid.y(), box.image().width(), 1));
    EXPECT_EQ(transposed(box.image()).copy(0, mid.x(), box.image().height(), 1),
              transposed(lines.image()).copy(0, mid.x(), box.image().height(), 1));

    // The filled box covers the outline box and its inside, nothing more.
    Surface filled = surface();
    filled.Line(Flag::StartGiven | Flag::FilledBox, c.x1, c.y1, c.x2, c.y2, {});
    const auto across = runWidthsAlongRow(filled.image(), mid.y(), Blue);
    ASSERT_EQ(across.size(), 1u);
    const QRect outer =
        QRegion(QBitmap::fromImage(box.image().createMaskFromColor(qrgbOf(Blue), Qt::MaskOutColor)))
            .boundingRect();
    EXPECT_EQ(countColor(filled.image(), Blue), outer.width() * outer.height());
    EXPECT_EQ(countOther(filled.image(), Blue, outer), 0);
}

TEST_P(BoxAgainstLines, DrawingAgainInBackColorErases) {
    const BoxCase& c = GetParam();
    Surface s = surface();
    const auto drawAll = [&](Color colour) {
        const std::int32_t f = Flag::StartGiven | Flag::ColorGiven;
        s.Line(f, c.x1, c.y1, c.x2, c.y2, colour);
        s.Line(f, c.x1, c.y2, c.x2 + 77.7f, c.y1, colour);
        s.Line(f | Flag::OutlineBox, c.x1, c.y1, c.x2, c.y2, colour);
        s.Circle(Flag::ColorGiven, c.x1, c.y1, c.x2 - c.x1, colour);
    };
    drawAll(Green);
    expectOnlyTwoColours(s.image(), Green, Back);
    drawAll(s.backColor());
    EXPECT_EQ(countOther(s.image(), Back), 0) << test::saveForInspection(s.image(), "not-erased");
}

std::vector<BoxCase> boxCases() {
    std::vector<BoxCase> cases;
    for (double ratio : {1.0, 1.25, 1.5, 2.0})
        for (int width : {1, 2, 3})
            for (const auto& [x1, y1, x2, y2] : {std::array<float, 4>{150, 150, 1200, 900},
                                                 {157.5f, 163.2f, 1211.1f, 907.4f},
                                                 {203.f, 211.f, 977.f, 1003.f}})
                cases.push_back({ratio, width, x1, y1, x2, y2});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ratios, BoxAgainstLines, ::testing::ValuesIn(boxCases()));

// --- A bounded window image -------------------------------------------------------

struct BoundCase {
    const char* name;
    QSize logical;
    double ratio;
    bool lowered; // or kept as it is
    friend void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }
};

class ImageBound : public ::testing::TestWithParam<BoundCase> {};

// Past the bounds the ratio is lowered just enough: the image fits, and one
// step of 1% more would not.
TEST_P(ImageBound, TheRatioIsLoweredOnlyAsFarAsTheImageMustShrink) {
    const BoundCase& c = GetParam();
    const double ratio = mappingAt(c.ratio).boundedFor(c.logical).devicePixelRatio();
    const auto fits = [&](double r) {
        const QSizeF d = TwipMapping::deviceSize(c.logical, r);
        return d.width() <= TwipMapping::MaxDeviceSide &&
               d.height() <= TwipMapping::MaxDeviceSide &&
               d.width() * d.height() <= TwipMapping::MaxImagePixels;
    };
    const auto device = [&](double r) { return TwipMapping::deviceSize(c.logical, r); };
    if (!c.lowered) {
        EXPECT_EQ(ratio, c.ratio);
        return;
    }
    EXPECT_GT(ratio, 0);
    EXPECT_LT(ratio, c.ratio);
    EXPECT_TRUE(fits(ratio)) << device(ratio).width() << " x " << device(ratio).height();
    EXPECT_FALSE(fits(ratio * 1.01)) << "lowered further than the bounds ask: " << ratio;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ImageBound,
    ::testing::Values(BoundCase{"Designed", {333, 258}, 2, false},
                      BoundCase{"DenseButWithin", {333, 258}, 12, false},
                      // A scale factor of 100: 33300 x 25800 device pixels.
                      BoundCase{"ScaleFactor100", {333, 258}, 100, true},
                      // 9600 dots per inch without scaling: the logical size is too large.
                      BoundCase{"LogicalTooLarge", {33333, 25800}, 1, true},
                      // A long thin window meets the side's bound before the area's.
                      BoundCase{"LongSide", {40000, 10}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lc
