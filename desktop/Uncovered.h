#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

namespace lc {

// What of a figure's rectangle the buttons leave visible. A figure mostly
// crosses one button or none, and then this is a few rectangles found
// directly: region arithmetic would cost more than sending the figure.
QRegion uncovered(const QRect& figure, const std::vector<QRect>& buttons);

} // namespace lc
