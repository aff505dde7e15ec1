#pragma once

namespace lc {

// Once the toolkit's platform has started: where it shows no window to a
// person (offscreen, minimal), one line saying so. The program runs all the
// same, as asked; nothing else changes.
void noteUnseenPlatform();
// Whether the toolkit's platform is one of those.
bool unseenPlatform();

} // namespace lc
