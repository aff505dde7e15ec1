#pragma once

// A window manager of the test's own, on a thread with its own connection,
// that starts as openbox does: it announces itself on the root window at once
// but drops the map requests of its first moments, so that a window mapped
// then stays unmapped for good. After that it manages every window mapped,
// marking each in one chosen way only.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace lc::test {

class FakeWindowManager {
public:
    // How a managed window is marked.
    enum class Mark {
        Frame,        // reparented into a frame of the manager's own
        State,        // WM_STATE set on it
        FrameExtents, // _NET_FRAME_EXTENTS set on it
    };

    // deaf: how long the map requests are dropped; nullopt: for ever.
    FakeWindowManager(const std::string& display, Mark mark,
                      std::optional<std::chrono::milliseconds> deaf);
    ~FakeWindowManager();
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    // The manager has announced itself on the root window.
    bool announced() const { return announced_; }
    // Since when it has handled map requests (the epoch while it does not).
    std::chrono::steady_clock::time_point listeningSince() const { return listening_; }

private:
    void run(const std::string& display, Mark mark, std::optional<std::chrono::milliseconds> deaf);

    std::atomic<bool> announced_{false};
    std::atomic<bool> stop_{false};
    std::atomic<std::chrono::steady_clock::time_point> listening_{};
    std::thread thread_;
};

} // namespace lc::test
