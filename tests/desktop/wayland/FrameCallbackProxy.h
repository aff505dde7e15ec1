#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace lc::test {

// A stand-in for a busy or stalled compositor: sits between Wayland clients
// and a real compositor, forwarding every byte and file descriptor both ways,
// except that while held it keeps back the compositor's answers to frame
// callbacks (wl_callback.done of a wl_surface.frame, and the deletion of that
// callback's id), releasing them in order when the hold ends; likewise, while
// releases are held, the buffer releases (wl_buffer.release), as a compositor
// that holds on to every buffer. Round trips (wl_display.sync) and every
// other event pass at once.
class FrameCallbackProxy {
public:
    // Listens at listenPath; each client gets its own connection to upstreamPath.
    FrameCallbackProxy(const std::string& listenPath, std::string upstreamPath);
    ~FrameCallbackProxy();
    FrameCallbackProxy(const FrameCallbackProxy&) = delete;
    FrameCallbackProxy& operator=(const FrameCallbackProxy&) = delete;

    bool listening() const { return listenFd_ >= 0; }
    void hold(bool on);
    void holdReleases(bool on);
    // Frame callbacks answered by the compositor and kept back so far, over
    // the proxy's life: the test's proof that the hold took effect.
    int heldSoFar() const { return heldSoFar_; }
    int releasesHeldSoFar() const { return releasesHeldSoFar_; }

private:
    void run();

    std::string upstreamPath_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> held_{false};
    std::atomic<bool> releasesHeld_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> heldSoFar_{0};
    std::atomic<int> releasesHeldSoFar_{0};
    std::thread thread_;
};

} // namespace lc::test
