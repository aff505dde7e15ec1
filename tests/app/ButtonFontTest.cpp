// The buttons' face writes every caption. ctest runs this suite twice: with the
// machine's fonts, and with a font configuration that lacks DejaVu Sans.
#include "app/Project.h"
#include "runtime/ButtonLayout.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace lc {
namespace {

std::vector<QString> captions() {
    std::vector<QString> out;
    for (const FormDescription& form : Project().forms)
        for (const ButtonDescription& b : form.buttons)
            out.push_back(QString::fromUtf8(b.caption));
    return out;
}

// Dark pixels of the caption drawn black on white, as a button draws it.
int inkOf(const QString& caption, const QFont& font) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, caption);
    p.end();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

TEST(ButtonFont, IsAProportionalFaceThatHasEveryLetterOfTheCaptions) {
    QFont exact = buttonFont();
    exact.setStyleStrategy(QFont::NoFontMerging); // no borrowing from other faces
    const QFontInfo info(exact);
    const QFontMetrics metrics(exact);
    EXPECT_FALSE(info.fixedPitch()) << info.family().toStdString();
    for (const QString& caption : captions())
        for (const char32_t c : caption.toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(c))
                << info.family().toStdString() << " lacks U+" << std::hex << unsigned(c) << " of "
                << caption.toStdString();
}

TEST(ButtonFont, IsDejaVuSansWhereItIsInstalled) {
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "DejaVu Sans is not installed here";
    EXPECT_EQ(QFontInfo(buttonFont()).family().toStdString(), "DejaVu Sans");
}

TEST(ButtonFont, DrawsEveryCaptionVisibly) {
    const QFont font = buttonFont();
    for (const QString& caption : captions())
        EXPECT_GT(inkOf(caption, font), 5 * caption.size()) << caption.toStdString();
}

} // namespace
} // namespace lc
