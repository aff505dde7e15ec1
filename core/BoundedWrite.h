#pragma once

#include <chrono>
#include <string_view>

namespace lc {

// Writes bytes to fd, waiting for room at most `wait` in all: a pipe that
// nobody reads (its reader stopped, or gone astray) holds a write for ever,
// and a program that is ending, or has a warning to pass on, must not wait on
// it. Returns whether every byte went; what could not go in time is dropped.
bool writeBounded(int fd, std::string_view bytes, std::chrono::milliseconds wait);

// One line on stderr, a newline added: the last line of an ending, which waits
// up to a second for room.
void writeStderrLine(std::string_view line);

} // namespace lc
