#pragma once

#include "platform/ProjectDescription.h"
#include "surface/TwipMapping.h"

#include <QFont>
#include <QRect>
#include <QRegion>

#include <vector>

namespace lc {

// A button's rectangle in logical pixels: edges rounded to the nearest pixel, so
// buttons that meet or overlap in twips do so in pixels too.
QRect buttonRect(const ButtonDescription& button, const TwipMapping& mapping);

// What of a figure's rectangle the buttons leave visible. A figure mostly
// crosses one button or none, and then this is a few rectangles found
// directly: region arithmetic would cost more than sending the figure.
QRegion uncovered(const QRect& figure, const std::vector<QRect>& buttons);

// The buttons' face: regular sans-serif with Cyrillic, 5.5 points: DejaVu Sans,
// or another installed sans-serif face with Cyrillic where it is missing. Needs
// the application object.
QFont buttonFont();

} // namespace lc
