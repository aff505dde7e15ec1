#include "PngExport.h"

#include "runtime/ButtonLayout.h"
#include "runtime/ProjectDescription.h"
#include "tools/OutputDirectory.h"

#include <QBuffer>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace lc::trace {

QImage clientAreaWithButtons(const FormDescription& form, const QImage& drawing,
                             const TwipMapping& mapping) {
    QImage out = drawing.convertToFormat(QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // Buttons laid out as the real window lays them out; later ones lie on top.
    QWidget client;
    client.resize(out.size());
    const QFont font = buttonFont();
    QPainter painter(&out);
    for (const ButtonDescription& b : form.buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), &client);
        button->setFont(font);
        button->setAutoDefault(false);
        const QRect rect = buttonRect(b, mapping);
        button->setGeometry(rect);
        // Only the button itself: its corners show the drawing beneath, as on screen.
        button->render(&painter, rect.topLeft(), QRegion(), QWidget::DrawChildren);
    }
    return out;
}

bool writePng(const QImage& image, const OutputDirectory& dir, const std::string& name,
              std::string& error) {
    const std::string file = name + ".png";
    if (image.isNull()) {
        error = "cannot write " + file + ": the client area has no pixels";
        return false;
    }
    // Encoded in memory first, so that the file's writes can all be checked.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        error = "cannot encode " + file;
        return false;
    }
    return dir.write(file, std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

} // namespace lc::trace
