#include "PngExport.h"

#include "platform/ButtonGeometry.h"
#include "platform/ProjectDescription.h"

#include <QDir>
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

bool writePng(const QImage& image, const std::string& dir, const std::string& name,
              std::string& error) {
    const QString folder = QString::fromStdString(dir);
    const QString path = QDir(folder).filePath(QString::fromStdString(name) + ".png");
    if (!QDir().mkpath(folder)) {
        error = "cannot create the directory " + dir;
        return false;
    }
    if (image.isNull()) {
        error = "cannot write " + path.toStdString() + ": the client area has no pixels";
        return false;
    }
    if (!image.save(path, "PNG")) {
        error = "cannot write " + path.toStdString();
        return false;
    }
    return true;
}

} // namespace lc::trace
