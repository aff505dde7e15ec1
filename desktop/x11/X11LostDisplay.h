#pragma once

#include <string>

namespace lc {

// The X display the program uses, as messages name it (empty: $DISPLAY unset).
void setX11DisplayName(std::string name);
const char* x11DisplayName();

// The X server went away: nothing can be shown or clicked any more. Says so on
// stderr and ends the process at once, from inside whatever routine runs.
[[noreturn]] void endOnLostX11Display();

} // namespace lc
