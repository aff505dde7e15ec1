#include "ButtonGeometry.h"

namespace lc {

QRect buttonRect(const ButtonDescription& b, const TwipMapping& m) {
    const int left = m.logicalPixels(b.left);
    const int top = m.logicalPixels(b.top);
    return QRect(QPoint(left, top), QPoint(m.logicalPixels(b.left + b.width) - 1,
                                           m.logicalPixels(b.top + b.height) - 1));
}

QFont buttonFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(5.5);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

} // namespace lc
