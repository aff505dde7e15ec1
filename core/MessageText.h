#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lc {

// Text from the command line or the system as a message shows it: quoted, control
// and non-ASCII bytes as \xNN so that nothing reaches the terminal as a command,
// and cut short so that the message stays one readable line.
std::string quotedForMessage(std::string_view s);

// A whole message from elsewhere (the toolkit's) passed on as one line: its
// bytes escaped as quotedForMessage escapes them, unquoted, cut after `shown`
// bytes with the count of all.
std::string escapedForMessage(std::string_view s, std::size_t shown);

} // namespace lc
