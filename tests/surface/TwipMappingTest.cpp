// Rectangles between logical and device pixels: the rounding each use needs.
#include "surface/TwipMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace lc {
namespace {

struct RectCase {
    double ratio;
    QRect logical;
    QRect nearest; // where the toolkit puts a widget of that rectangle
    QRect outward; // every device pixel it touches

    friend void PrintTo(const RectCase& c, std::ostream* os) { *os << "ratio " << c.ratio; }
};

class DeviceRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(DeviceRect, RoundsEachEdgeAsAsked) {
    const RectCase& c = GetParam();
    const TwipMapping m(15.0, c.ratio);
    EXPECT_EQ(m.toDevice(c.logical, TwipMapping::Edges::Nearest), c.nearest);
    EXPECT_EQ(m.toDevice(c.logical, TwipMapping::Edges::Outward), c.outward);
}

// Logical x 1..10 at 1.25 is device 1.25..13.75; at 1.5, 1.5..16.5.
INSTANTIATE_TEST_SUITE_P(
    Ratios, DeviceRect,
    ::testing::Values(RectCase{1.0, QRect(1, 2, 10, 5), QRect(1, 2, 10, 5), QRect(1, 2, 10, 5)},
                      RectCase{2.0, QRect(1, 2, 10, 5), QRect(2, 4, 20, 10), QRect(2, 4, 20, 10)},
                      RectCase{1.25, QRect(1, 2, 10, 5), QRect(QPoint(1, 3), QPoint(13, 8)),
                               QRect(QPoint(1, 2), QPoint(13, 8))},
                      RectCase{1.5, QRect(1, 2, 10, 5), QRect(QPoint(2, 3), QPoint(16, 10)),
                               QRect(QPoint(1, 3), QPoint(16, 10))}));

// A device rectangle repainted through the toolkit covers all of itself in
// whole logical pixels, and no more than one logical pixel beyond.
TEST(LogicalRect, CoversTheDeviceRectangle) {
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0})
        for (int x = 0; x < 7; ++x)
            for (int w = 1; w < 7; ++w) {
                const TwipMapping m(15.0, ratio);
                const QRect device(x, x + 1, w, w + 2);
                const QRect logical = m.toLogical(device);
                const QRect back = m.toDevice(logical, TwipMapping::Edges::Outward);
                EXPECT_TRUE(back.contains(device)) << ratio << " " << x << " " << w;
                EXPECT_LE(back.width() - device.width(), 2 * int(std::ceil(ratio)));
            }
}

} // namespace
} // namespace lc
