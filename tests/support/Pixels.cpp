/*
 * Measures rendered images for the tests by reading them pixel by pixel: counts of a colour,
 * widths of its runs along a row, and differences between two pictures. Alpha is forced to opaque
 * or masked out before comparing, so only red, green and blue decide.
 */
#include "Pixels.h"

#include <QDir>

namespace lc::test {

namespace {
template <typename F> void forEach(const QImage& image, QRect area, F&& f) {
    // A default QRect is null and selects the whole image. An area that lies wholly outside the
    // image intersects to an empty rectangle, so nothing is visited and the counts are 0.
    const QRect r = area.isNull() ? image.rect() : area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            f(image.pixel(x, y) | 0xFF000000u);
}
} // namespace

int countOther(const QImage& image, Color color, QRect area) {
    int n = 0;
    forEach(image, area, [&](QRgb p) { n += p != qrgbOf(color); });
    return n;
}

int countColor(const QImage& image, Color color, QRect area) {
    int n = 0;
    forEach(image, area, [&](QRgb p) { n += p == qrgbOf(color); });
    return n;
}

std::vector<int> runWidthsAlongRow(const QImage& image, int y, Color color) {
    std::vector<int> runs;
    int run = 0;
    for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, y) | 0xFF000000u) == qrgbOf(color)) {
            ++run;
        } else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    // A run that reaches the right edge has no pixel after it to close it, so it is added here.
    if (run)
        runs.push_back(run);
    return runs;
}

int crossingsAlongRow(const QImage& image, int y, Color color) {
    return static_cast<int>(runWidthsAlongRow(image, y, color).size());
}

std::string saveForInspection(const QImage& image, const std::string& name) {
    const QString dir = QDir::temp().filePath(QStringLiteral("linecircle-test-images"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QString::fromStdString(name) + ".png");
    image.save(path);
    return path.toStdString();
}

int differencesOutside(const QImage& seen, const QImage& model, const QRegion& region) {
    if (seen.size() != model.size())
        return seen.width() * seen.height() + 1;
    int n = 0;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (!region.contains(QPoint(x, y)) &&
                ((seen.pixel(x, y) ^ model.pixel(x, y)) & 0xFFFFFF) != 0)
                ++n;
    return n;
}

} // namespace lc::test
