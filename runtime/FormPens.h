#pragma once

#include "surface/Surface.h"

namespace lc {

struct FormDescription;

// The pens a window's surface starts with, as its description sets them;
// unsetBackColor where it sets no BackColor (the window system's own default).
Surface::Pens pensOf(const FormDescription& description, Color unsetBackColor = DefaultBackColor);

} // namespace lc
