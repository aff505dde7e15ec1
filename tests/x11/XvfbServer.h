#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace lc::test {

// A private X server for one test program: Xvfb on a free display, no window
// manager, stopped when this object goes.
class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1024x768x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; } // ":N"
    pid_t pid() const { return pid_; }
    void stop();

private:
    pid_t pid_ = -1;
    std::string display_;
};

// A test main's body: reads the test flags and, unless the tests are only being
// listed, runs them with DISPLAY on a private X server that lives as long as they
// run. Returns their exit status, or 1 when no server could be started.
int RunTestsOnPrivateServer(int& argc, char** argv, const std::function<int()>& runTests);

} // namespace lc::test
