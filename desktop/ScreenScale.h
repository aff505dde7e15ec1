#pragma once

namespace lc {

struct ProjectDescription;

// Whether the screen's scale lets the toolkit show every window of the
// project; where it would not (its painting would fail, or crash), one line
// saying why. Needs the application object.
bool screenCanShow(const ProjectDescription& project);

} // namespace lc
