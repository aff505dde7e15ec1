#include "Uncovered.h"

namespace lc {

Uncovered::Uncovered(const QRect& figure, const std::vector<QRect>& buttons) {
    const QRect* crossed = nullptr;
    for (const QRect& b : buttons) {
        if (!b.intersects(figure))
            continue;
        if (crossed) { // two or more: the general way, over the buttons crossed alone
            crossed_ = QRegion(figure);
            for (const QRect& c : buttons)
                if (c.intersects(figure))
                    crossed_ -= c.intersected(figure);
            general_ = true;
            return;
        }
        crossed = &b;
    }
    if (!crossed) {
        direct_[count_++] = figure;
        return;
    }
    // The bands above and below the button, and its row's sides.
    const QRect b = crossed->intersected(figure);
    if (b.top() > figure.top())
        direct_[count_++] =
            QRect(QPoint(figure.left(), figure.top()), QPoint(figure.right(), b.top() - 1));
    if (b.left() > figure.left())
        direct_[count_++] = QRect(QPoint(figure.left(), b.top()), QPoint(b.left() - 1, b.bottom()));
    if (b.right() < figure.right())
        direct_[count_++] =
            QRect(QPoint(b.right() + 1, b.top()), QPoint(figure.right(), b.bottom()));
    if (b.bottom() < figure.bottom())
        direct_[count_++] =
            QRect(QPoint(figure.left(), b.bottom() + 1), QPoint(figure.right(), figure.bottom()));
}

// A region's rectangles lie in one array, begin() to end().
std::span<const QRect> Uncovered::rects() const {
    if (general_)
        return {crossed_.begin(), crossed_.end()};
    return {direct_.data(), std::size_t(count_)};
}

QRegion Uncovered::region() const {
    if (general_)
        return crossed_;
    QRegion r;
    r.setRects(direct_.data(), count_);
    return r;
}

QRegion uncovered(const QRect& figure, const std::vector<QRect>& buttons) {
    return Uncovered(figure, buttons).region();
}

} // namespace lc
