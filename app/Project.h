#pragma once

#include "runtime/ProjectDescription.h"

namespace lc {

// The program's static description: Form1, then Form2.
const ProjectDescription& Project();

} // namespace lc
