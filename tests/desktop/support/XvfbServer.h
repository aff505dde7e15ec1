#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lc::test {

// A private X server for one test program: Xvfb on a free display, no window
// manager, stopped when this object goes.
class XvfbServer {
public:
    // Another server of the same family, for visuals Xvfb does not offer: its
    // program and arguments; -displayfd is added.
    struct Command {
        std::vector<std::string> arguments;
    };

    // screen: WxHxDEPTH; options: more of the server's arguments.
    explicit XvfbServer(const std::string& screen = "1024x768x24",
                        const std::vector<std::string>& options = {});
    explicit XvfbServer(const Command& command);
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

// The server RunTestsOnPrivateServer started for this test program, if any.
XvfbServer* PrivateServer();

// A test main's body: reads the test flags and, unless the tests are only being
// listed, runs them with DISPLAY on a private X server that lives as long as they
// run. Returns their exit status, or 1 when no server could be started.
int RunTestsOnPrivateServer(int& argc, char** argv, const std::function<int()>& runTests);

} // namespace lc::test
