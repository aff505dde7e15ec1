#pragma once

#include <QPointF>
#include <QRect>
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

    // X coordinates are 16-bit signed: no window shows more than 32767 pixels a side.
    static constexpr int MaxDeviceSide = 32767;
    // The toolkit's own picture of a window: 2^27 pixels, 512 MiB at 32 bits
    // a pixel, so that both windows' pictures fit in a few GiB of address
    // space, shared memory mapped twice included (its painting fails on
    // pictures past 2 GiB).
    static constexpr double MaxWindowPixels = 134217728.0;
    // A window's image as drawn here: 2^24 pixels, 64 MiB, well past what any
    // screen's density asks of windows this size.
    static constexpr double MaxImagePixels = 16777216.0;

    // The device pixels of a client of `logical` pixels at a ratio.
    static QSizeF deviceSize(QSize logical, double devicePixelRatio);
    // Whether the toolkit can show a window of that many device pixels.
    static bool showable(QSizeF device);

    // This mapping, its device pixel ratio lowered where a client of `logical`
    // pixels would pass MaxImagePixels: drawing is then at a lower resolution.
    TwipMapping boundedFor(QSize logical) const;

    double twipsPerPixel() const { return twipsPerPixel_; }
    double devicePixelRatio() const { return dpr_; }

    // A length in twips as whole logical pixels (nearest).
    int logicalPixels(double twips) const;
    // A client size in twips as whole logical pixels, and back.
    QSize logicalSize(double widthTwips, double heightTwips) const;
    double twipsOf(int logicalPixels) const { return logicalPixels * twipsPerPixel_; }

    QPointF toDevice(double x, double y) const;

    // How a rectangle's edges become whole pixels of the other kind.
    enum class Edges {
        Nearest, // each edge to the nearest pixel: where the toolkit puts a widget
        Outward, // every pixel the rectangle touches: what must be painted again
    };
    // A rectangle of logical pixels in device pixels, and back (outward: a
    // device rectangle is repainted through whole logical pixels).
    QRect toDevice(const QRect& logical, Edges edges) const;
    QRect toLogical(const QRect& device) const;
    double lengthToDevice(double twips) const { return twips / twipsPerPixel_ * dpr_; }
    // A pen of DrawWidth logical pixels, in whole device pixels (nearest, at least one),
    // so that every line of a pen is equally wide at fractional ratios too.
    int penToDevice(int drawWidth) const;

private:
    // No more than MaxDeviceSide a side and maxPixels in all.
    static bool within(QSizeF device, double maxPixels);

    double twipsPerPixel_;
    double dpr_;
};

} // namespace lc
