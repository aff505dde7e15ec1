#pragma once

#include <string>

namespace lc {

// The X display the program uses; messages name it quoted, escaped and cut
// short, or by unsetText (in the user's language) where it is empty ($DISPLAY
// unset).
void setX11DisplayName(const std::string& name, const std::string& unsetText);
const char* x11DisplayName();

// The X server went away: nothing can be shown or clicked any more. Says so on
// stderr and ends the process at once, from inside whatever routine runs.
[[noreturn]] void endOnLostX11Display();

} // namespace lc
