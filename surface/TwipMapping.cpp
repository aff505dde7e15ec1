#include "TwipMapping.h"

#include <cmath>

namespace lc {

TwipMapping::TwipMapping(double twipsPerPixel, double devicePixelRatio)
    : twipsPerPixel_(twipsPerPixel), dpr_(devicePixelRatio) {}

TwipMapping TwipMapping::forLogicalDpi(double logicalDpi, double devicePixelRatio) {
    return TwipMapping(TwipsPerInch / logicalDpi, devicePixelRatio);
}

int TwipMapping::logicalPixels(double twips) const {
    return static_cast<int>(std::lround(twips / twipsPerPixel_));
}

QSize TwipMapping::logicalSize(double widthTwips, double heightTwips) const {
    return QSize(logicalPixels(widthTwips), logicalPixels(heightTwips));
}

QPointF TwipMapping::toDevice(double x, double y) const {
    return QPointF(x / twipsPerPixel_ * dpr_, y / twipsPerPixel_ * dpr_);
}

} // namespace lc
