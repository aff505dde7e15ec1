#include "Surface.h"

#include "Flags.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace lc {

namespace {
QColor toQColor(Color c) {
    return QColor(c.red(), c.green(), c.blue());
}
} // namespace

Surface::Surface(const TwipMapping& mapping, QSize deviceSize, const Pens& pens)
    : mapping_(mapping), pens_(pens), image_(deviceSize, QImage::Format_RGB32) {
    image_.fill(toQColor(pens_.backColor));
}

Color Surface::colorFor(std::int32_t flags, Color given) const {
    return (flags & Flag::ColorGiven) ? given : pens_.foreColor;
}

// The figure's bounds grown by the pen, rounded outwards, so that nothing the pen
// spilled past a pixel edge is left off the screen.
QRect Surface::dirty(const QRectF& figure) const {
    const double grow = std::ceil(mapping_.penToDevice(pens_.drawWidth)) + 1.0;
    const QRectF grown = figure.normalized().adjusted(-grow, -grow, grow, grow);
    const QRect outward(QPoint(int(std::floor(grown.left())), int(std::floor(grown.top()))),
                        QPoint(int(std::ceil(grown.right())), int(std::ceil(grown.bottom()))));
    return outward.intersected(image_.rect());
}

QRect Surface::Line(std::int32_t flags, float x1, float y1, float x2, float y2, Color color) {
    const QPointF a = mapping_.toDevice(x1, y1);
    const QPointF b = mapping_.toDevice(x2, y2);
    if (flags & (Flag::OutlineBox | Flag::FilledBox))
        return box(flags, a, b, color);
    if (image_.isNull())
        return {};
    QPainter p(&image_);
    QPen pen(toQColor(colorFor(flags, color)), mapping_.penToDevice(pens_.drawWidth), Qt::SolidLine,
             Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.drawLine(a, b);
    return dirty(QRectF(a, b));
}

QRect Surface::box(std::int32_t flags, QPointF a, QPointF b, Color color) {
    if (image_.isNull())
        return {};
    const QRectF r = QRectF(a, b).normalized();
    const QColor c = toQColor(colorFor(flags, color));
    QPainter p(&image_);
    p.setPen(QPen(c, mapping_.penToDevice(pens_.drawWidth), Qt::SolidLine, Qt::SquareCap,
                  Qt::MiterJoin));
    p.setBrush((flags & Flag::FilledBox) ? QBrush(c) : QBrush(Qt::NoBrush));
    p.drawRect(r);
    return dirty(r);
}

QRect Surface::Circle(std::int32_t flags, float x, float y, float radius, Color color) {
    if (image_.isNull())
        return {};
    const QPointF centre = mapping_.toDevice(x, y);
    const double r = mapping_.lengthToDevice(std::fabs(radius));
    QPainter p(&image_);
    p.setPen(QPen(toQColor(colorFor(flags, color)), mapping_.penToDevice(pens_.drawWidth)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r, r);
    return dirty(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
}

void Surface::clear(const QRegion& deviceRegion) {
    if (image_.isNull())
        return;
    QPainter p(&image_);
    const QColor bg = toQColor(pens_.backColor);
    for (const QRect& r : deviceRegion)
        p.fillRect(r, bg);
}

} // namespace lc
