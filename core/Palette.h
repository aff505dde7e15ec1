#pragma once

#include "core/Color.h"

namespace lc {

// Entry n of the standard 16-colour palette. Raises InvalidArgument outside 0..15.
Color PaletteColor(int n);

} // namespace lc
