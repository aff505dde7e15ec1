#include "ButtonLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>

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

std::vector<const ButtonDescription*> tabOrder(const FormDescription& form) {
    std::vector<const ButtonDescription*> order;
    for (const ButtonDescription& b : form.buttons)
        order.push_back(&b);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
    return order;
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
