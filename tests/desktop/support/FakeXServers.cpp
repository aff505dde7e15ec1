/*
 * Builds the fake displays out of Unix sockets. A reservation holds a display number through its
 * abstract socket name, a listening display adds the socket file that clients connect to, and a
 * breaking display runs a thread that accepts on that file and copies bytes to and from the real
 * server. Each layer shows an empty display name when the one below it got nothing. The breaking
 * display's pipe is shared by its destructor and its thread, and ends both the wait for a client
 * and a relay under way.
 */
#include "FakeXServers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lc::test {

ReservedDisplay::ReservedDisplay(int first, int last) {
    const int count = last - first + 1;
    for (int i = 0; i < count && display_.empty(); ++i) {
        // The process number picks where the search starts, so that tests running side by side
        // seldom try the same number first; the search wraps round the range. With 5300 to 5599
        // and process 1234 it starts at 5300 + 1234 % 300 = 5334.
        const int n = first + (getpid() + i) % count;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(path.c_str(), F_OK) == 0 ||
            access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
            continue;
        abstract_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The leading zero byte makes the name abstract, without a file. The length given to bind
        // ends at the path's last character, since further zero bytes would count as part of the
        // name.
        std::memcpy(a.sun_path + 1, path.data(), path.size());
        if (bind(abstract_, reinterpret_cast<sockaddr*>(&a),
                 socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0) {
            display_ = ":" + std::to_string(n);
            path_ = path;
        } else {
            close(abstract_);
            abstract_ = -1;
        }
    }
}

ReservedDisplay::~ReservedDisplay() {
    if (abstract_ >= 0)
        close(abstract_);
}

ListeningDisplay::ListeningDisplay(int first) : reserved_(first, first + 299) {
    if (reserved_.display().empty())
        return;
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", reserved_.socketPath().c_str());
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 4) == 0) {
        display_ = reserved_.display();
    } else {
        close(fd_);
        fd_ = -1;
    }
}

ListeningDisplay::~ListeningDisplay() {
    if (fd_ >= 0)
        close(fd_);
    // display_ is set once our own socket file is listening, so nobody else's file is removed.
    // reserved_ is destroyed after this body and holds the number until the file is gone.
    if (!display_.empty())
        unlink(reserved_.socketPath().c_str());
}

BreakingDisplay::BreakingDisplay(int after) : listening_(5300) {
    if (!listening_.display().empty() && pipe(stop_) == 0)
        thread_ = std::thread([this, after] { serve(after); });
}

BreakingDisplay::~BreakingDisplay() {
    if (thread_.joinable()) {
        // Closing the write end makes poll report a hang-up on the read end, which wakes the
        // thread. The read end must stay open until the join, as the thread still polls it.
        close(stop_[1]);
        thread_.join();
        close(stop_[0]);
    }
}

void BreakingDisplay::serve(int after) {
    while (true) {
        pollfd p[2] = {{listening_.socket(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(p, 2, -1) < 0 || p[1].revents)
            return;
        // Clients are served one at a time; further ones wait in the socket's backlog until relay
        // returns.
        const int client = accept(listening_.socket(), nullptr, nullptr);
        if (client >= 0 && !relay(client, after))
            return;
    }
}

bool BreakingDisplay::relay(int client, int after) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // Needs DISPLAY in the form ":99": the 1 skips the colon.
    std::snprintf(a.sun_path, sizeof a.sun_path, "/tmp/.X11-unix/X%s", std::getenv("DISPLAY") + 1);
    bool stop = false;
    if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        std::string answers; // from the server, as far as the setup's header
        long limit = -1, passed = 0;
        while (limit < 0 || passed < limit) {
            pollfd p[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(p, 3, -1) < 0 || p[2].revents) {
                stop = true;
                break;
            }
            char buffer[4096];
            if (p[0].revents) {
                const ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0 || write(server, buffer, n) != n)
                    break;
            }
            if (p[1].revents) {
                ssize_t n = read(server, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                // The header may arrive in pieces, so its first 8 bytes are gathered across reads.
                // With bytes 6 and 7 at 0x10 and 0x01 the length is 272 words, and the limit 8 +
                // 1088 + after.
                if (limit < 0) {
                    answers.append(buffer, std::min<std::size_t>(n, 8 - answers.size()));
                    if (answers.size() == 8) // little-endian: the length in words
                        limit = 8 + 4 * (std::uint8_t(answers[6]) | std::uint8_t(answers[7]) << 8) +
                                after;
                }
                if (limit >= 0)
                    n = std::min<long>(n, limit - passed);
                if (write(client, buffer, n) != n)
                    break;
                passed += n;
            }
        }
    }
    close(server);
    close(client);
    return !stop;
}

} // namespace lc::test
