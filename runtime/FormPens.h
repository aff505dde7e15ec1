#pragma once

#include "surface/Surface.h"

namespace lc {

struct FormDescription;

// The pens a window's surface starts with, as its description sets them.
Surface::Pens pensOf(const FormDescription& description);

} // namespace lc
