/*
 * Converts between twips, logical pixels and device pixels with two fixed factors: twips divided
 * by twipsPerPixel_ are logical pixels, and those times dpr_ are device pixels. Points and lengths
 * stay fractional, while sizes, pens and rectangles are rounded, each by its own rule. boundedFor
 * returns a new mapping and leaves this one as it is.
 */
#include "TwipMapping.h"

#include <algorithm>
#include <cmath>

namespace lc {

TwipMapping::TwipMapping(double twipsPerPixel, double devicePixelRatio)
    : twipsPerPixel_(twipsPerPixel), dpr_(devicePixelRatio) {}

TwipMapping TwipMapping::forLogicalDpi(double logicalDpi, double devicePixelRatio) {
    return TwipMapping(TwipsPerInch / logicalDpi, devicePixelRatio);
}

QSizeF TwipMapping::deviceSize(QSize logical, double dpr) {
    // Kept in doubles so that a huge client can be compared with the limits without overflowing an
    // int.
    return QSizeF(std::ceil(logical.width() * dpr), std::ceil(logical.height() * dpr));
}

bool TwipMapping::within(QSizeF d, double maxPixels) {
    return d.width() <= MaxDeviceSide && d.height() <= MaxDeviceSide &&
           d.width() * d.height() <= maxPixels;
}

bool TwipMapping::showable(QSizeF d) {
    return within(d, MaxWindowPixels);
}

TwipMapping TwipMapping::boundedFor(QSize logical) const {
    const auto fits = [&](double dpr) { return within(deviceSize(logical, dpr), MaxImagePixels); };
    if (fits(dpr_))
        return *this;
    // At least 1, so that an empty client does not divide by zero.
    const double w = std::max(1, logical.width()), h = std::max(1, logical.height());
    double dpr =
        std::min({dpr_, MaxDeviceSide / std::max(w, h), std::sqrt(MaxImagePixels / (w * h))});
    // A client of 8192 by 4096 at ratio 2 starts from about 0.7071, which rounds up to 5793 by
    // 2897, just too many pixels; two steps down give 5792 by 2896, which fits.
    while (!fits(dpr)) // the image's sides are whole pixels, rounded up
        dpr *= 1 - 1e-4;
    return TwipMapping(twipsPerPixel_, dpr);
}

int TwipMapping::logicalPixels(double twips) const {
    return static_cast<int>(std::lround(twips / twipsPerPixel_));
}

QSize TwipMapping::logicalSize(double widthTwips, double heightTwips) const {
    return QSize(logicalPixels(widthTwips), logicalPixels(heightTwips));
}

int TwipMapping::penToDevice(int drawWidth) const {
    return std::max(1, static_cast<int>(std::floor(drawWidth * dpr_ + 0.5)));
}

QRect TwipMapping::toDevice(const QRect& r, Edges edges) const {
    const auto edge = [&](int logical, bool far) {
        const double d = logical * dpr_;
        if (edges == Edges::Nearest)
            return int(std::lround(d));
        return int(far ? std::ceil(d) : std::floor(d));
    };
    // QRect's right and bottom are the last pixels inside, hence the + 1 and - 1. At ratio 1.5
    // logical pixel 1 spans 1.5 to 3: Nearest gives device pixel 2, Outward gives 1 and 2.
    return QRect(QPoint(edge(r.left(), false), edge(r.top(), false)),
                 QPoint(edge(r.right() + 1, true) - 1, edge(r.bottom() + 1, true) - 1));
}

QRect TwipMapping::toLogical(const QRect& r) const {
    return QRect(QPoint(int(std::floor(r.left() / dpr_)), int(std::floor(r.top() / dpr_))),
                 QPoint(int(std::ceil((r.right() + 1) / dpr_)) - 1,
                        int(std::ceil((r.bottom() + 1) / dpr_)) - 1));
}

QPointF TwipMapping::toDevice(double x, double y) const {
    return QPointF(x / twipsPerPixel_ * dpr_, y / twipsPerPixel_ * dpr_);
}

} // namespace lc
