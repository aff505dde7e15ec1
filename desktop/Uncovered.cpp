#include "Uncovered.h"

namespace lc {

QRegion uncovered(const QRect& figure, const std::vector<QRect>& buttons) {
    const QRect* crossed = nullptr;
    for (const QRect& b : buttons) {
        if (!b.intersects(figure))
            continue;
        if (crossed) { // two or more: the general way, over the buttons crossed alone
            QRegion visible(figure);
            for (const QRect& c : buttons)
                if (c.intersects(figure))
                    visible -= c.intersected(figure);
            return visible;
        }
        crossed = &b;
    }
    if (!crossed)
        return QRegion(figure);
    // The bands above and below the button, and its row's sides: banded as a
    // region's rectangles must be (top to bottom, then left to right).
    const QRect b = crossed->intersected(figure);
    QRect parts[4];
    int n = 0;
    if (b.top() > figure.top())
        parts[n++] =
            QRect(QPoint(figure.left(), figure.top()), QPoint(figure.right(), b.top() - 1));
    if (b.left() > figure.left())
        parts[n++] = QRect(QPoint(figure.left(), b.top()), QPoint(b.left() - 1, b.bottom()));
    if (b.right() < figure.right())
        parts[n++] = QRect(QPoint(b.right() + 1, b.top()), QPoint(figure.right(), b.bottom()));
    if (b.bottom() < figure.bottom())
        parts[n++] =
            QRect(QPoint(figure.left(), b.bottom() + 1), QPoint(figure.right(), figure.bottom()));
    QRegion visible;
    visible.setRects(parts, n);
    return visible;
}

} // namespace lc
