#pragma once

namespace lc {

// Standard input, output and error, each opened on /dev/null if it was closed
// when the process started. Otherwise the first file the process opens would
// take a closed one's number, and what is meant for that stream would be
// written into (or read from) whatever took it. To be called before anything
// opens a file: see LC_OPEN_STANDARD_DESCRIPTORS_FIRST.
void openClosedStandardDescriptors();

// Whether descriptor fd (0, 1 or 2) was closed at start and is now /dev/null.
bool closedAtStart(int fd);

} // namespace lc

// Runs openClosedStandardDescriptors from the program's .preinit_array: before
// any library's initialisation, so before anything at all can open a file. In
// the source file of an executable's main only.
#define LC_OPEN_STANDARD_DESCRIPTORS_FIRST                                                         \
    namespace {                                                                                    \
    void lcOpenStandardDescriptors(int, char**, char**) {                                          \
        lc::openClosedStandardDescriptors();                                                       \
    }                                                                                              \
    [[gnu::section(".preinit_array"), gnu::used]] void (*const lcOpenStandardDescriptorsEntry)(    \
        int, char**, char**) = lcOpenStandardDescriptors;                                          \
    }
