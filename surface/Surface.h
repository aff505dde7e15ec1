#pragma once

#include "CircleStamps.h"
#include "TwipMapping.h"
#include "core/Color.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace lc {

// What one drawing call changed, for the caller to put on screen: the device
// rectangle it may have changed (within the image, empty when nothing), and,
// when the figure is that one rectangle in one colour (a line along an axis, a
// filled box, a box with no inside), the colour every pixel of it now holds, so
// that it may go to the screen as a fill rather than as pixels. A figure that
// changed only some rectangles of its rect, all to one colour (a stamped
// circle's rows), says which and in what colour, so that they may go as a
// fill; they stay valid until the next drawing call.
struct Figure {
    QRect rect;
    std::optional<QRgb> solid;
    std::optional<QRgb> partsColour = std::nullopt;
    std::span<const QRect> parts = {}; // within rect and the image
};

// A window's client area as an image at device resolution. Figures are drawn
// with a solid pen that replaces the pixels it covers (no antialiasing, no
// blending), so drawing a figure again in the background colour erases it. Pens
// are whole device pixels wide; a line along an axis and a box's side cover
// exactly that many pixels across, the same ones for the same twips.
// Each drawing call returns the Figure it drew; the caller puts that on
// screen. Callers need not clip.
class Surface {
public:
    struct Pens {
        Color foreColor;
        Color backColor = DefaultBackColor;
        int drawWidth = 1;
    };

    Surface(const TwipMapping& mapping, QSize deviceSize, const Pens& pens);

    Figure Line(std::int32_t flags, float x1, float y1, float x2, float y2, Color color);
    Figure Circle(std::int32_t flags, float x, float y, float radius, Color color);

    // Resets a device region to the background, as after the window system repainted it.
    void clear(const QRegion& deviceRegion);

    Color backColor() const { return pens_.backColor; }
    const TwipMapping& mapping() const { return mapping_; }
    // The image as drawn so far; a copy keeps what it holds now.
    const QImage& image() const;
    // The same pixels, to be read at once and never copied: the painter that
    // drew them stays begun on them, since beginning one costs more than most
    // figures do.
    const QImage& pixels() const { return image_; }

private:
    std::pair<int, int> across(double v, int extent) const;
    Figure straight(QPointF a, QPointF b, Color color);
    Figure box(std::int32_t flags, QPointF a, QPointF b, Color color);
    Figure fill(const QRect& rect, Color color);
    Figure fill(const QRegion& region, Color color);
    void fillRows(const QRect& rect, QRgb pixel);
    QRect dirty(QPointF a, QPointF b) const;
    Color colorFor(std::int32_t flags, Color given) const;
    QPainter& painter();

    TwipMapping mapping_;
    Pens pens_;
    int pen_; // device pixels
    QImage image_;
    mutable QPainter painter_; // begun on image_ by the first figure after image()
    CircleStamps stamps_;
    std::vector<QRect> stamped_; // the last stamped circle's runs
    // The last rectangle filled in one colour while nothing else has been drawn
    // since: filling it again changes no pixel (a sweep fills each column many
    // times over). Forgotten by every other write to the image.
    QRect lastFill_;
    QRgb lastFillPixel_ = 0;
};

} // namespace lc
