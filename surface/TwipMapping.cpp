#include "TwipMapping.h"

#include <algorithm>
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

int TwipMapping::penToDevice(int drawWidth) const {
    return std::max(1, static_cast<int>(std::floor(drawWidth * dpr_ + 0.5)));
}

QPointF TwipMapping::toDevice(double x, double y) const {
    return QPointF(x / twipsPerPixel_ * dpr_, y / twipsPerPixel_ * dpr_);
}

} // namespace lc
