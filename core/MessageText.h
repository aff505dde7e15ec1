#pragma once

#include <string>
#include <string_view>

namespace lc {

// Text from the command line or the system as a message shows it: quoted, control
// and non-ASCII bytes as \xNN so that nothing reaches the terminal as a command,
// and cut short so that the message stays one readable line.
std::string quotedForMessage(std::string_view s);

} // namespace lc
