#pragma once

#include "runtime/ProjectDescription.h"
#include "surface/TwipMapping.h"

#include <QFont>
#include <QRect>

#include <vector>

namespace lc {

// Where a window's buttons sit and how their captions are drawn: shared by the
// real windows and the trace tool's pictures.

// A button's rectangle in logical pixels: edges rounded to the nearest pixel, so
// buttons that meet or overlap in twips do so in pixels too.
QRect buttonRect(const ButtonDescription& button, const TwipMapping& mapping);

// The window's buttons in the order the keyboard visits them: by tab index,
// buttons of the same index in the order the description lists them.
std::vector<const ButtonDescription*> tabOrder(const FormDescription& form);

// The buttons' face: regular sans-serif with Cyrillic, 5.5 points: DejaVu Sans,
// or another installed sans-serif face with Cyrillic where it is missing. Needs
// the application object.
QFont buttonFont();

} // namespace lc
