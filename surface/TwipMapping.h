#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

namespace lc {

// The one place where twips become pixels. Logical pixels follow the screen's
// logical DPI (15 twips a pixel at 96 DPI); device pixels are logical ones times
// the device pixel ratio.
class TwipMapping {
public:
    static constexpr double TwipsPerInch = 1440.0;

    explicit TwipMapping(double twipsPerPixel = 15.0, double devicePixelRatio = 1.0);
    static TwipMapping forLogicalDpi(double logicalDpi, double devicePixelRatio = 1.0);

    double twipsPerPixel() const { return twipsPerPixel_; }
    double devicePixelRatio() const { return dpr_; }

    // A length in twips as whole logical pixels (nearest).
    int logicalPixels(double twips) const;
    // A client size in twips as whole logical pixels, and back.
    QSize logicalSize(double widthTwips, double heightTwips) const;
    double twipsOf(int logicalPixels) const { return logicalPixels * twipsPerPixel_; }

    QPointF toDevice(double x, double y) const;
    double lengthToDevice(double twips) const { return twips / twipsPerPixel_ * dpr_; }
    // A pen of DrawWidth logical pixels, in whole device pixels (nearest, at least one),
    // so that every line of a pen is equally wide at fractional ratios too.
    int penToDevice(int drawWidth) const;

private:
    double twipsPerPixel_;
    double dpr_;
};

} // namespace lc
