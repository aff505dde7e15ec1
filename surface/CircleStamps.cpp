/*
 * Draws circle outlines by copying cached runs of covered pixels into an image. A request splits
 * the centre into a whole pixel and a sub-pixel phase; the phase, radius and pen select a stamp,
 * which is painted with QPainter and scanned into runs if not cached. The runs are then shifted to
 * the whole pixel, clipped and filled with the colour.
 */
#include "CircleStamps.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace lc {

namespace {
constexpr int Border = 2; // pixels round the pen's reach

// Radius 10.5 with pen 2 gives ceil(12.5) + 2 = 15, so the stamp's image is 31 pixels across.
int marginFor(double radius, int pen) {
    return int(std::ceil(radius + pen)) + Border;
}
} // namespace

// At a ratio of 1, stamps up to 63 pixels across: 2 * (LargestReach + Border) + 1.
CircleStamps::CircleStamps(double devicePixelRatio)
    : largestReach_(LargestReach * std::max(1.0, devicePixelRatio)) {}

// Steps of 1/256 are exact in binary, so phases can be compared with ==: 10.3 becomes 2637/256 =
// 10.30078125.
QPointF CircleStamps::onPhaseGrid(QPointF p) {
    return {std::round(p.x() * PhasesPerPixel) / PhasesPerPixel,
            std::round(p.y() * PhasesPerPixel) / PhasesPerPixel};
}

// The reference holds only until the next call, which may grow the vector or overwrite the slot.
// Colour is not part of the key, since runs record coverage alone.
const CircleStamps::Stamp& CircleStamps::find(QPointF phase, double radius, int pen) {
    for (const Stamp& s : stamps_)
        if (s.phase == phase && s.radius == radius && s.pen == pen)
            return s;
    const int margin = marginFor(radius, pen);
    QImage image(2 * margin + 1, 2 * margin + 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    stroke(image, QPointF(margin, margin) + phase, radius, pen, Qt::black);
    Stamp made{phase, radius, pen, margin, {}};
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < image.width() && qAlpha(row[x]) != 0)
                ++x;
            made.runs.push_back({y, left, x - 1});
        }
    }
    if (stamps_.size() < Capacity) {
        stamps_.push_back(std::move(made));
        return stamps_.back();
    }
    // Once full, slots are replaced in turn, oldest stamp first, however recently it was used.
    Stamp& replaced = stamps_[next_];
    next_ = (next_ + 1) % Capacity;
    replaced = std::move(made);
    return replaced;
}

void CircleStamps::stroke(QImage& target, QPointF centre, double radius, int pen, QColor color) {
    QPainter p(&target);
    stroke(p, centre, radius, pen, color);
}

void CircleStamps::stroke(QPainter& p, QPointF centre, double radius, int pen, QColor color) {
    p.setPen(QPen(color, pen));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
}

bool CircleStamps::stamp(QImage& target, QPointF centre, double radius, int pen, QRgb color,
                         std::vector<QRect>* written) {
    const QImage::Format f = target.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied) {
        stroke(target, centre, radius, pen, QColor::fromRgb(color));
        return false;
    }
    if (written)
        written->clear();
    // Floor, not truncation, keeps the phase within [0, 1) left of the origin too: -0.25 splits
    // into pixel -1 and phase 0.75.
    const QPoint whole(int(std::floor(centre.x())), int(std::floor(centre.y())));
    const Stamp& s = find(centre - QPointF(whole), radius, pen);
    const QPoint corner = whole - QPoint(s.margin, s.margin);
    const QRgb pixel = color | 0xFF000000U;
    const int width = target.width();
    const int height = target.height();
    const std::size_t step = std::size_t(target.bytesPerLine()) / sizeof(QRgb);
    // bits() detaches an image that shares its pixels, so copies taken earlier keep theirs.
    QRgb* bits = reinterpret_cast<QRgb*>(target.bits());
    for (const Run& run : s.runs) {
        const int y = corner.y() + run.y;
        if (y < 0 || y >= height)
            continue;
        // Clips to the target: corner -5 with a run from 3 to 9 writes columns 0 to 4.
        const int left = std::max(0, corner.x() + run.left);
        const int right = std::min(width - 1, corner.x() + run.right);
        if (left > right)
            continue;
        QRgb* row = bits + std::size_t(y) * step;
        for (int x = left; x <= right; ++x)
            row[x] = pixel;
        if (written)
            written->push_back(QRect(left, y, right - left + 1, 1));
    }
    return true;
}

} // namespace lc
