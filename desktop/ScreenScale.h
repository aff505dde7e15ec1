#pragma once

namespace lc {

struct ProjectDescription;

// Before the toolkit starts: whether QT_SCALE_FACTOR, read as the toolkit
// reads it, is a scale at all (a finite number above 0; one that is no number
// is ignored by the toolkit, and so here). The toolkit makes no window at 0
// and wraps the size of one at a negative scale. Where it is not, one line
// naming it.
bool scaleFactorUsable();

// Whether the screen's scale lets the toolkit show every window of the
// project: at least one pixel a side, and no more than its painting can take
// (past that it would fail, or crash). Where it would not, one line saying
// why. Needs the application object.
bool screenCanShow(const ProjectDescription& project);

} // namespace lc
