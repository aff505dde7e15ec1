#pragma once

#include <QRect>
#include <QRegion>

#include <array>
#include <span>
#include <vector>

namespace lc {

// What of a figure's rectangle the buttons leave visible, as rectangles banded
// as a region's are (top to bottom, then left to right), none empty. A figure
// mostly crosses one button or none, and then this is at most four rectangles
// found directly and held here, with no heap allocation: region arithmetic,
// or a region at all, would cost more than sending the figure. One that
// crosses several buttons goes the general way, over those it crosses alone.
class Uncovered {
public:
    Uncovered() = default;
    Uncovered(const QRect& figure, const std::vector<QRect>& buttons);

    std::span<const QRect> rects() const;
    QRegion region() const;

private:
    std::array<QRect, 4> direct_{};
    int count_ = 0;
    bool general_ = false;
    QRegion crossed_; // the general way's answer
};

// The same as a region.
QRegion uncovered(const QRect& figure, const std::vector<QRect>& buttons);

} // namespace lc
