#pragma once

namespace lc {

// The Wayland compositor went away: nothing can be shown or clicked any more.
// Says so on stderr (naming the compositor's socket) and ends the process at
// once with the lost-display status, from inside whatever routine runs.
[[noreturn]] void endOnLostCompositor();

} // namespace lc
