#include "ButtonGeometry.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace lc {

namespace {
const QString PreferredFamily = QStringLiteral("DejaVu Sans");

bool isSansWithCyrillic(const QString& family, const QStringList& cyrillic) {
    return cyrillic.contains(family) && !QFontDatabase::isFixedPitch(family);
}

// The face the captions are drawn in: DejaVu Sans where it is installed, else
// the system's sans-serif face if it has Cyrillic letters, else any installed
// proportional face with Cyrillic, one named sans first. Without that the
// toolkit may settle on a face with no Cyrillic at all and draw blank captions.
QString captionFamily() {
    const QStringList cyrillic = QFontDatabase::families(QFontDatabase::Cyrillic);
    if (cyrillic.contains(PreferredFamily))
        return PreferredFamily;
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    QString systemSans = QFontInfo(sans).family();
    if (isSansWithCyrillic(systemSans, cyrillic))
        return systemSans;
    QString proportional;
    for (const QString& family : cyrillic) {
        if (QFontDatabase::isFixedPitch(family))
            continue;
        if (family.contains(QStringLiteral("Sans"), Qt::CaseInsensitive) &&
            !family.contains(QStringLiteral("Serif"), Qt::CaseInsensitive))
            return family;
        if (proportional.isEmpty())
            proportional = family;
    }
    return proportional.isEmpty() ? PreferredFamily : proportional;
}
} // namespace

QRect buttonRect(const ButtonDescription& b, const TwipMapping& m) {
    const int left = m.logicalPixels(b.left);
    const int top = m.logicalPixels(b.top);
    return QRect(QPoint(left, top), QPoint(m.logicalPixels(b.left + b.width) - 1,
                                           m.logicalPixels(b.top + b.height) - 1));
}

QRegion uncovered(const QRect& figure, const std::vector<QRect>& buttons) {
    const QRect* crossed = nullptr;
    for (const QRect& b : buttons) {
        if (!b.intersects(figure))
            continue;
        if (crossed) { // two or more: the general way
            QRegion covered;
            for (const QRect& c : buttons)
                covered += c;
            return QRegion(figure) - covered;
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

QFont buttonFont() {
    QFont font(captionFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(5.5);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

} // namespace lc
