#include "CircleStamps.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace lc {

namespace {
constexpr int Border = 2; // pixels round the pen's reach

int marginFor(double radius, int pen) {
    return int(std::ceil(radius + pen)) + Border;
}
} // namespace

// At a ratio of 1, stamps up to 63 pixels across: 2 * (LargestReach + Border) + 1.
CircleStamps::CircleStamps(double devicePixelRatio)
    : largestReach_(LargestReach * std::max(1.0, devicePixelRatio)) {}

QPointF CircleStamps::onPhaseGrid(QPointF p) {
    return {std::round(p.x() * PhasesPerPixel) / PhasesPerPixel,
            std::round(p.y() * PhasesPerPixel) / PhasesPerPixel};
}

const CircleStamps::Stamp& CircleStamps::find(QPointF phase, double radius, int pen, QRgb color) {
    for (const Stamp& s : stamps_)
        if (s.phase == phase && s.radius == radius && s.pen == pen && s.color == color)
            return s;
    const int margin = marginFor(radius, pen);
    QImage image(2 * margin + 1, 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    stroke(image, QPointF(margin, margin) + phase, radius, pen, QColor::fromRgb(color));
    Stamp made{phase, radius, pen, color, margin, std::move(image)};
    if (stamps_.size() < Capacity) {
        stamps_.push_back(std::move(made));
        return stamps_.back();
    }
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

void CircleStamps::stamp(QImage& target, QPointF centre, double radius, int pen, QRgb color) {
    QPainter p(&target);
    stamp(p, centre, radius, pen, color);
}

void CircleStamps::stamp(QPainter& p, QPointF centre, double radius, int pen, QRgb color) {
    const QPoint whole(int(std::floor(centre.x())), int(std::floor(centre.y())));
    const Stamp& s = find(centre - QPointF(whole), radius, pen, color);
    p.drawImage(whole - QPoint(s.margin, s.margin), s.image);
}

} // namespace lc
