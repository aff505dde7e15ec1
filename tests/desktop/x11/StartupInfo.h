#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lc::test {

// Listens on the root window, from a connection of its own, for the startup
// notification messages clients send there (_NET_STARTUP_INFO_BEGIN, then
// _NET_STARTUP_INFO continuations, 20 bytes each, until a NUL), as a launcher
// showing a busy cursor does.
class StartupInfoListener {
public:
    StartupInfoListener(); // on $DISPLAY; listening from here on
    ~StartupInfoListener();
    StartupInfoListener(const StartupInfoListener&) = delete;
    StartupInfoListener& operator=(const StartupInfoListener&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The whole messages read so far, waiting up to `bound` for one more
    // when none has come yet.
    std::vector<std::string> messages(std::chrono::milliseconds bound);

private:
    void read();

    void* display_ = nullptr;
    unsigned long begin_ = 0, more_ = 0;                         // the two message types
    std::vector<std::pair<unsigned long, std::string>> partial_; // by sending window
    std::vector<std::string> done_;
};

} // namespace lc::test
