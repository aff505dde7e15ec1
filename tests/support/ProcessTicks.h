#pragma once

// A process's processor time read from outside, for tests and benchmarks that
// watch a program they started. Header-only: the benchmarks link no test code.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <sys/types.h>

namespace lc::test {

// User and system time used so far, in clock ticks; -1 when the process is gone.
inline long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses; the fields after its last ')' are plain.
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size())
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

// The process's scheduling state as /proc shows it ('R' running or waiting for a
// processor, 'S' asleep, ...); 0 when the process is gone.
inline char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

} // namespace lc::test
