#pragma once

#include <QString>

namespace lc {

// The kinds of display the program shows its windows on.
enum class DisplayKind { X11, Wayland };

// The display went away: nothing can be shown or clicked any more. Says so in
// one line on stderr, naming the display (as DisplayName.h shows it), and ends
// the process at once with the lost-display status, from inside whatever
// routine runs, on any thread. Here rather than in a window system's folder:
// the toolkit's own paths (its X connection, its Wayland event thread) need it
// too, where the folder of our presenter for it may not be built.
[[noreturn]] void endOnLostDisplay(DisplayKind kind, const QString& name);

} // namespace lc
