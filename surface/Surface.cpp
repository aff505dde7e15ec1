#include "Surface.h"

#include "core/Flags.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace lc {

namespace {
// Pixels across up to which a fill is written directly rather than painted.
constexpr int NarrowBand = 8;

// A band of W pixels across: with W known, each row is a few stores and no
// loop of its own (a sweep's line is 2 pixels across and hundreds of rows down).
template <std::size_t W> void fillColumns(QRgb* row, std::size_t step, int rows, QRgb pixel) {
    for (; rows > 0; --rows, row += step)
        for (std::size_t x = 0; x < W; ++x)
            row[x] = pixel;
}

QColor toQColor(Color c) {
    return QColor(c.red(), c.green(), c.blue());
}

// v held within [lo, hi] before it becomes an int: a call may carry any float,
// and converting one beyond int's range is undefined. NaN gives lo.
double bounded(double v, double lo, double hi) {
    return v > lo ? std::min(v, hi) : lo;
}

// A pixel edge near v, kept a little outside [0, extent] so that far-off figures
// stay off the image. Halves go up, the same on both sides of the origin.
int pixelEdge(double v, int extent, int pen) {
    return static_cast<int>(std::floor(bounded(v, -pen - 1.0, extent + pen + 1.0) + 0.5));
}

// The rectangle with corners a and b, taken edge by edge: QRectF keeps a width,
// and an infinite corner's width makes the far edge NaN.
struct Bounds {
    double left, top, right, bottom;
};
Bounds boundsOf(QPointF a, QPointF b) {
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
            std::max(a.y(), b.y())};
}
} // namespace

Surface::Surface(const TwipMapping& mapping, QSize deviceSize, const Pens& pens)
    : mapping_(mapping), pens_(pens), pen_(mapping.penToDevice(pens.drawWidth)),
      image_(deviceSize, QImage::Format_RGB32), stamps_(mapping.devicePixelRatio()) {
    image_.fill(toQColor(pens_.backColor));
}

QPainter& Surface::painter() {
    lastFill_ = QRect();
    if (!painter_.isActive())
        painter_.begin(&image_);
    return painter_;
}

// A painter begun on an image writes into its memory whoever else shares it;
// ending it first lets a copy keep what it holds.
const QImage& Surface::image() const {
    if (painter_.isActive())
        painter_.end();
    return image_;
}

Color Surface::colorFor(std::int32_t flags, Color given) const {
    return (flags & Flag::ColorGiven) ? given : pens_.foreColor;
}

// The bounds of the figure with corners a and b, grown by the pen and rounded
// outwards, so that nothing the pen spilled past a pixel edge is left off the
// screen. Edges are held just outside the image first: a figure however far off
// gives an empty rectangle.
QRect Surface::dirty(QPointF a, QPointF b) const {
    const double grow = pen_ + 1.0;
    const Bounds e = boundsOf(a, b);
    const auto x = [this](double v) { return bounded(v, -1.0, image_.width() + 1.0); };
    const auto y = [this](double v) { return bounded(v, -1.0, image_.height() + 1.0); };
    const QRect outward(
        QPoint(int(std::floor(x(e.left - grow))), int(std::floor(y(e.top - grow)))),
        QPoint(int(std::ceil(x(e.right + grow))), int(std::ceil(y(e.bottom + grow)))));
    return outward.intersected(image_.rect());
}

Figure Surface::Line(std::int32_t flags, float x1, float y1, float x2, float y2, Color color) {
    const QPointF a = mapping_.toDevice(x1, y1);
    const QPointF b = mapping_.toDevice(x2, y2);
    if (image_.isNull())
        return {};
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2))
        return {};
    if (flags & (Flag::OutlineBox | Flag::FilledBox))
        return box(flags, a, b, color);
    if (x1 == x2 || y1 == y2)
        return straight(a, b, colorFor(flags, color));
    QPainter& p = painter();
    p.setPen(
        QPen(toQColor(colorFor(flags, color)), pen_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawLine(a, b);
    return {dirty(a, b), std::nullopt};
}

// The pixels a pen covers across a line at v: pen_ of them, wherever v lies.
std::pair<int, int> Surface::across(double v, int extent) const {
    const int first = pixelEdge(v - pen_ / 2.0, extent, pen_);
    return {first, first + pen_};
}

// A line along an axis is a band of whole pixels, pen_ wide and exactly where the
// side of a box at the same twips lies; along its length it ends where it ends.
Figure Surface::straight(QPointF a, QPointF b, Color color) {
    const Bounds r = boundsOf(a, b);
    const int w = image_.width();
    const int h = image_.height();
    QRect band;
    if (r.left == r.right) {
        const auto [left, right] = across(r.left, w);
        band = QRect(QPoint(left, pixelEdge(r.top, h, pen_)),
                     QPoint(right - 1, pixelEdge(r.bottom, h, pen_) - 1));
    } else {
        const auto [top, bottom] = across(r.top, h);
        band = QRect(QPoint(pixelEdge(r.left, w, pen_), top),
                     QPoint(pixelEdge(r.right, w, pen_) - 1, bottom - 1));
    }
    return fill(band, color);
}

// A box's sides are bands like straight lines, meeting in square corners; a filled
// box covers its outline and everything inside.
Figure Surface::box(std::int32_t flags, QPointF a, QPointF b, Color color) {
    const Bounds r = boundsOf(a, b);
    const auto [left, leftEnd] = across(r.left, image_.width());
    const auto [rightStart, right] = across(r.right, image_.width());
    const auto [top, topEnd] = across(r.top, image_.height());
    const auto [bottomStart, bottom] = across(r.bottom, image_.height());
    const QRect outer(QPoint(left, top), QPoint(right - 1, bottom - 1));
    const QRect inner(QPoint(leftEnd, topEnd), QPoint(rightStart - 1, bottomStart - 1));
    if ((flags & Flag::FilledBox) || inner.isEmpty())
        return fill(outer, colorFor(flags, color));
    return fill(QRegion(outer).subtracted(QRegion(inner)), colorFor(flags, color));
}

// One rectangle in one colour: the part within the image holds only that colour.
Figure Surface::fill(const QRect& rect, Color color) {
    const QRect within = rect.intersected(image_.rect());
    const QRgb pixel = toQColor(color).rgb();
    if (within.isEmpty())
        return {};
    if (within != lastFill_ || pixel != lastFillPixel_) {
        fillRows(within, pixel);
        lastFill_ = within;
        lastFillPixel_ = pixel;
    }
    return {within, pixel};
}

Figure Surface::fill(const QRegion& region, Color color) {
    const QRgb pixel = toQColor(color).rgb();
    for (const QRect& r : region)
        fillRows(r.intersected(image_.rect()), pixel);
    return {region.boundingRect().intersected(image_.rect()), std::nullopt};
}

// A band a few pixels wide is written row by row directly: the painter's
// set-up for each fill costs more than such a band. Wider rectangles go to the
// painter, whose wide stores then win. It draws straight into the same memory,
// so both may be used in turn; bits() gives a copy taken through image() its
// own pixels first.
void Surface::fillRows(const QRect& rect, QRgb pixel) {
    lastFill_ = QRect();
    if (rect.isEmpty())
        return;
    const int width = rect.width();
    if (width > NarrowBand) {
        painter().fillRect(rect, QColor(qRed(pixel), qGreen(pixel), qBlue(pixel)));
        return;
    }
    const std::size_t step = std::size_t(image_.bytesPerLine()) / sizeof(QRgb);
    QRgb* row = reinterpret_cast<QRgb*>(image_.bits()) + std::size_t(rect.top()) * step +
                std::size_t(rect.left());
    using Fill = void (*)(QRgb*, std::size_t, int, QRgb);
    static constexpr Fill byWidth[NarrowBand] = {fillColumns<1>, fillColumns<2>, fillColumns<3>,
                                                 fillColumns<4>, fillColumns<5>, fillColumns<6>,
                                                 fillColumns<7>, fillColumns<8>};
    byWidth[width - 1](row, step, rect.height(), pixel);
}

// Centres go to the stamps' phase grid, a small fraction of a twip, whether the
// circle is stamped or stroked, so that both kinds land alike.
Figure Surface::Circle(std::int32_t flags, float x, float y, float radius, Color color) {
    if (image_.isNull())
        return {};
    const QPointF centre = CircleStamps::onPhaseGrid(mapping_.toDevice(x, y));
    const double r = mapping_.lengthToDevice(std::fabs(radius));
    const double reach = r + pen_ + 1.0;
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()) || !std::isfinite(r))
        return {};
    if (centre.x() + reach < 0 || centre.y() + reach < 0 || centre.x() - reach > image_.width() ||
        centre.y() - reach > image_.height())
        return {};
    const QColor c = toQColor(colorFor(flags, color));
    const QRect changed = dirty(centre - QPointF(r, r), centre + QPointF(r, r));
    if (stamps_.fits(r, pen_)) {
        lastFill_ = QRect(); // written directly, as fillRows does
        if (stamps_.stamp(image_, centre, r, pen_, c.rgb(), &stamped_))
            return {changed, std::nullopt, c.rgb(), stamped_};
        return {changed, std::nullopt};
    } else
        CircleStamps::stroke(painter(), centre, r, pen_, c);
    return {changed, std::nullopt};
}

void Surface::clear(const QRegion& deviceRegion) {
    if (image_.isNull())
        return;
    const QRgb bg = toQColor(pens_.backColor).rgb();
    for (const QRect& r : deviceRegion)
        fillRows(r.intersected(image_.rect()), bg);
}

} // namespace lc
