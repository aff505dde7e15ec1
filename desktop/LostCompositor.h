#pragma once

namespace lc {

// The Wayland compositor went away: nothing can be shown or clicked any more.
// Says so on stderr (naming the compositor's socket) and ends the process at
// once with the lost-display status, from inside whatever routine runs. Here
// rather than in wayland/: the toolkit's own Wayland path needs it too, where
// that folder is not built.
[[noreturn]] void endOnLostCompositor();

} // namespace lc
