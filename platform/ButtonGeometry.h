#pragma once

#include "platform/ProjectDescription.h"
#include "surface/TwipMapping.h"

#include <QFont>
#include <QRect>

namespace lc {

// A button's rectangle in logical pixels: edges rounded to the nearest pixel, so
// buttons that meet or overlap in twips do so in pixels too.
QRect buttonRect(const ButtonDescription& button, const TwipMapping& mapping);

// The buttons' face: regular sans-serif with Cyrillic, 5.5 points: DejaVu Sans,
// or another installed sans-serif face with Cyrillic where it is missing. Needs
// the application object.
QFont buttonFont();

} // namespace lc
