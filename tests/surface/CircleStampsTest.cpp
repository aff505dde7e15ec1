#include "surface/CircleStamps.h"

#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <vector>

namespace lc {
namespace {

constexpr QRgb Green = 0xFF008000;
constexpr QRgb Back = 0xFFF0F0F0;

// A target with something under the circles, so that a stamp touching more than
// the pen's pixels shows.
QImage target() {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(Back);
    QPainter(&image).fillRect(QRect(30, 20, 40, 40), QColor(0, 0, 128));
    return image;
}

QImage stroked(QPointF centre, double radius, int pen, QRgb color) {
    QImage image = target();
    QPainter p(&image);
    p.setPen(QPen(QColor::fromRgb(color), pen));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    return image;
}

struct Case {
    const char* name;
    QPointF centre; // on the phase grid
    double radius;
    int pen;
    double ratio = 1; // the device pixel ratio the stamps are made for
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

const Case Cases[] = {
    {"whole_pixel_centre", {50, 40}, 10, 2},
    {"third_of_a_pixel", {50 + 85 / 256.0, 40}, 10, 2},
    {"both_phases", {50.5, 40.25}, 10.5, 1},
    {"off_the_left_edge", {0.25, 40}, 10, 2},
    {"off_the_corner", {99.75, 79.5}, 10, 3},
    {"negative_centre", {-3.5, -2.25}, 8, 2},
    {"dot", {50, 40}, 0, 2},
    {"largest_stamped", {50, 40}, 26, 3},
    // The ball (radius 150 twips, pen 2) at scales 2, 3 and 4, on and off whole pixels.
    {"ball_at_2", {50 + 171 / 256.0, 40}, 20, 4, 2},
    {"ball_at_3", {60, 60}, 30, 6, 3},
    {"ball_at_3_off_the_edge", {156.5, 60}, 30, 6, 3},
    {"ball_at_4", {80 + 85 / 256.0, 60}, 40, 8, 4},
    {"largest_at_3", {80, 60}, 80, 7, 3},
};

class StampedCircle : public ::testing::TestWithParam<Case> {};

TEST_P(StampedCircle, CoversExactlyWhatStrokingCovers) {
    const Case& c = GetParam();
    CircleStamps stamps(c.ratio);
    ASSERT_TRUE(stamps.fits(c.radius, c.pen));
    QImage image = target();
    QImage elsewhere = target(); // the same circle half a pixel off: another phase
    stamps.stamp(elsewhere, c.centre + QPointF(0.5, 0.5), c.radius, c.pen, Green);
    stamps.stamp(image, c.centre, c.radius, c.pen, Green);
    EXPECT_EQ(image, stroked(c.centre, c.radius, c.pen, Green));
    stamps.stamp(image, c.centre, c.radius, c.pen, Back); // from the stamp made above
    EXPECT_EQ(image, stroked(c.centre, c.radius, c.pen, Back));
}

INSTANTIATE_TEST_SUITE_P(Circles, StampedCircle, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// More circles than the stamps kept: those made again after being replaced are
// still right, and none is mistaken for another.
TEST(CircleStamps, StayRightWhenMoreAreMadeThanKept) {
    CircleStamps stamps;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i) {
            const QPointF centre(40 + (i % 7) / 8.0, 40 + (i % 5) / 4.0);
            const double radius = 4 + i % 11;
            const QRgb color = i % 2 ? Green : 0xFFFF0000;
            QImage image = target();
            stamps.stamp(image, centre, radius, 2, color);
            ASSERT_EQ(image, stroked(centre, radius, 2, color)) << "round " << round << " i " << i;
        }
}

// What is stamped at a ratio of 1 is stamped at every ratio, that many times
// larger: the ball stays on the fast path at every scale.
TEST(CircleStamps, GrowWithTheDevicePixelRatio) {
    const struct {
        double ratio, radius;
        int pen;
        bool fits;
    } cases[] = {
        {1, 10, 2, true}, {1, 27, 2, true},  {1, 27, 3, false}, {0.5, 27, 2, true},
        {2, 20, 4, true}, {2, 54, 4, true},  {2, 55, 4, false}, {3, 30, 6, true},
        {3, 81, 6, true}, {3, 82, 6, false}, {4, 40, 8, true},  {1.5, 15, 3, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CircleStamps(c.ratio).fits(c.radius, c.pen), c.fits)
            << "ratio " << c.ratio << ", radius " << c.radius << ", pen " << c.pen;
}

TEST(CircleStamps, PhaseGridIsAFractionOfATwip) {
    const QPointF p = CircleStamps::onPhaseGrid(QPointF(26.6666666, -1.3333333));
    EXPECT_NEAR(p.x(), 26.6666666, 0.5 / CircleStamps::PhasesPerPixel);
    EXPECT_NEAR(p.y(), -1.3333333, 0.5 / CircleStamps::PhasesPerPixel);
    EXPECT_EQ(CircleStamps::onPhaseGrid(p), p);
}

} // namespace
} // namespace lc
