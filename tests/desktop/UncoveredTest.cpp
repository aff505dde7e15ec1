#include "desktop/Uncovered.h"

#include <gtest/gtest.h>

namespace lc {
namespace {

// Two buttons side by side and one that overlaps the second, as rounding may
// make them.
const std::vector<QRect> Buttons{QRect(10, 40, 20, 10), QRect(30, 40, 20, 10),
                                 QRect(45, 45, 10, 10)};

QRegion byArithmetic(const QRect& figure) {
    QRegion covered;
    for (const QRect& b : Buttons)
        covered += b;
    return QRegion(figure) - covered;
}

// Every figure rectangle over a grid that crosses each button's edges, and
// the buttons' corners, gaps and overlaps: the same pixels as region arithmetic.
TEST(Uncovered, IsWhatTheButtonsLeaveOfTheFigure) {
    const int edges[] = {0, 9, 10, 11, 29, 30, 31, 39, 40, 41, 44, 45, 46, 49, 50, 54, 55, 60};
    for (int left : edges)
        for (int right : edges)
            for (int top : edges)
                for (int bottom : edges) {
                    if (right < left || bottom < top)
                        continue;
                    const QRect figure(QPoint(left, top), QPoint(right, bottom));
                    const QRegion got = uncovered(figure, Buttons);
                    EXPECT_TRUE((got ^ byArithmetic(figure)).isEmpty())
                        << left << "," << top << " - " << right << "," << bottom;
                    // The rectangles as they are, without a region: the same
                    // pixels, none empty, none overlapping another.
                    const Uncovered parts(figure, Buttons);
                    QRegion united;
                    int area = 0;
                    for (const QRect& r : parts.rects()) {
                        EXPECT_FALSE(r.isEmpty());
                        united += r;
                        area += r.width() * r.height();
                    }
                    EXPECT_TRUE((united ^ byArithmetic(figure)).isEmpty())
                        << left << "," << top << " - " << right << "," << bottom;
                    int expectedArea = 0;
                    for (const QRect& r : byArithmetic(figure))
                        expectedArea += r.width() * r.height();
                    EXPECT_EQ(area, expectedArea)
                        << left << "," << top << " - " << right << "," << bottom;
                }
}

} // namespace
} // namespace lc
