#pragma once

// Stand-ins for X servers that misbehave, for the tests of what the program
// says when it cannot start: a display number nobody serves, a server that
// accepts and never answers, one that goes away part-way through the start.
#include <string>
#include <thread>

namespace lc::test {

// A display number of our own, far above those Xvfb -displayfd picks (the
// lowest free), with no lock file and no socket of any server on it. Its
// abstract socket name is bound by us, so that no server can take the number
// while the test runs.
class ReservedDisplay {
public:
    ReservedDisplay(int first, int last);
    ~ReservedDisplay();
    ReservedDisplay(const ReservedDisplay&) = delete;
    ReservedDisplay& operator=(const ReservedDisplay&) = delete;
    const std::string& display() const { return display_; } // empty when none was free
    const std::string& socketPath() const { return path_; }

private:
    int abstract_ = -1; // bound, never listening: a connection there is refused
    std::string display_, path_;
};

// A display whose server accepts connections on its socket file; the caller
// answers them, or (a stalled server) never does.
class ListeningDisplay {
public:
    explicit ListeningDisplay(int first);
    ~ListeningDisplay();
    ListeningDisplay(const ListeningDisplay&) = delete;
    ListeningDisplay& operator=(const ListeningDisplay&) = delete;
    const std::string& display() const { return display_; }
    int socket() const { return fd_; }

private:
    ReservedDisplay reserved_;
    int fd_ = -1;
    std::string display_;
};

// A server that goes away just after a client connects: every connection is
// relayed to the real server (the test's $DISPLAY) until its setup and then
// `after` more bytes of its answers have passed, and is then closed. Which
// step of the toolkit's start meets the end depends on `after`.
class BreakingDisplay {
public:
    explicit BreakingDisplay(int after);
    ~BreakingDisplay();
    BreakingDisplay(const BreakingDisplay&) = delete;
    BreakingDisplay& operator=(const BreakingDisplay&) = delete;
    const std::string& display() const { return listening_.display(); }

private:
    void serve(int after);
    bool relay(int client, int after); // false when told to stop

    ListeningDisplay listening_;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace lc::test
