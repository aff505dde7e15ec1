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
    QImage image(100, 80, QImage::Format_RGB32);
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
    {"largest_stamped", {50, 40}, 26, 2},
};

class StampedCircle : public ::testing::TestWithParam<Case> {};

TEST_P(StampedCircle, CoversExactlyWhatStrokingCovers) {
    const Case& c = GetParam();
    ASSERT_TRUE(CircleStamps::fits(c.radius, c.pen));
    CircleStamps stamps;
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

TEST(CircleStamps, PhaseGridIsAFractionOfATwip) {
    const QPointF p = CircleStamps::onPhaseGrid(QPointF(26.6666666, -1.3333333));
    EXPECT_NEAR(p.x(), 26.6666666, 0.5 / CircleStamps::PhasesPerPixel);
    EXPECT_NEAR(p.y(), -1.3333333, 0.5 / CircleStamps::PhasesPerPixel);
    EXPECT_EQ(CircleStamps::onPhaseGrid(p), p);
}

} // namespace
} // namespace lc
