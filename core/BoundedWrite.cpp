#include "BoundedWrite.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

namespace lc {

bool writeBounded(int fd, std::string_view bytes, std::chrono::milliseconds wait) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    while (!bytes.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, int(std::max<long>(0, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            return false;
        // A pipe that polls writable has room for PIPE_BUF bytes at least: a
        // write no longer than that does not block.
        const ssize_t n = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

void writeStderrLine(std::string_view line, std::chrono::milliseconds wait) {
    // At most PIPE_BUF bytes: one write, which a pipe takes whole, never mixed
    // with another process's lines (ours are far shorter).
    char text[PIPE_BUF];
    const int n =
        std::snprintf(text, sizeof text, "%.*s\n",
                      int(std::min<std::size_t>(line.size(), sizeof text - 2)), line.data());
    if (n > 0)
        writeBounded(STDERR_FILENO,
                     std::string_view(text, std::min<std::size_t>(std::size_t(n), sizeof text - 1)),
                     wait);
}

} // namespace lc
