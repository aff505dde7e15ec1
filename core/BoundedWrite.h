#pragma once

#include <chrono>
#include <string_view>

namespace lc {

// Writes bytes to fd, waiting for room at most `wait` in all: a pipe that
// nobody reads (its reader stopped, or gone astray) holds a write for ever,
// and a program that is ending, or has a warning to pass on, must not wait on
// it. Returns whether every byte went; what could not go in time is dropped.
bool writeBounded(int fd, std::string_view bytes, std::chrono::milliseconds wait);

// How long the last line of an ending waits for room on stderr at most.
inline constexpr std::chrono::milliseconds EndingWait(1000);

// One line on stderr, a newline added, waiting at most `wait` for room; most
// are the last line of an ending.
void writeStderrLine(std::string_view line, std::chrono::milliseconds wait = EndingWait);

} // namespace lc
