#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRgb>

#include <vector>

namespace lc {

// Small circle outlines painted once by QPainter and then stamped, since
// stroking a circle costs several times what writing its pixels does. A stamp
// holds one outline at one sub-pixel phase of its centre as the runs of pixels
// the pen covers, row by row (no antialiasing: a pixel is covered or not), so
// stamping it writes exactly the covered pixels, in any colour, and nothing
// else: no blending of a whole square. Callers put centres on the phase grid, so the same circle at
// the same phase always covers the same pixels. How large a circle is stamped grows with the device
// pixel ratio: a circle stamped at a ratio of 1 is stamped at every ratio, where it covers that
// many more pixels.
class CircleStamps {
public:
    static constexpr double PhasesPerPixel = 256;
    // The largest reach (radius and pen, device pixels) stamped at a ratio of 1 or less.
    static constexpr int LargestReach = 29;

    explicit CircleStamps(double devicePixelRatio = 1.0);

    // The device point nearest p on the phase grid.
    static QPointF onPhaseGrid(QPointF p);
    // Whether a circle of this radius and pen (device pixels) is small enough to stamp.
    bool fits(double radius, int pen) const { return radius + pen <= largestReach_; }

    // Strokes the outline about centre onto target with QPainter: what every stamp
    // holds, and how circles too large to stamp are drawn.
    static void stroke(QImage& target, QPointF centre, double radius, int pen, QColor color);
    // The same with a painter already begun on the target (it leaves pen and brush set).
    static void stroke(QPainter& target, QPointF centre, double radius, int pen, QColor color);
    // Paints the outline about centre (on the phase grid) onto target, in an
    // opaque colour. Writes into a 32-bit RGB target directly, and then says so
    // and gives the rectangles (rows of runs, within the target) it wrote to
    // written where given; else strokes it.
    bool stamp(QImage& target, QPointF centre, double radius, int pen, QRgb color,
               std::vector<QRect>* written = nullptr);

private:
    struct Run {
        int y, left, right; // from the stamp's corner; right inclusive
    };
    struct Stamp {
        QPointF phase;
        double radius;
        int pen;
        int margin; // the centre lies at (margin, margin) + phase from the corner
        std::vector<Run> runs;
    };

    const Stamp& find(QPointF phase, double radius, int pen);

    static constexpr std::size_t Capacity = 16;
    double largestReach_;
    std::vector<Stamp> stamps_;
    std::size_t next_ = 0; // the one to replace when full
};

} // namespace lc
