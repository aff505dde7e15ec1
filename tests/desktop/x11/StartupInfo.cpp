/*
 * Collects startup messages that arrive in pieces as X client events. read() drains the events at
 * hand without blocking, joins the pieces by sending window in `partial_` and moves each finished
 * text to `done_`; messages() calls it repeatedly until something is there or time runs out.
 */
#include "StartupInfo.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace lc::test {

namespace {
Display* dpy(void* d) {
    return static_cast<Display*>(d);
}
} // namespace

StartupInfoListener::StartupInfoListener() {
    Display* d = XOpenDisplay(nullptr);
    display_ = d;
    if (!d)
        return;
    begin_ = XInternAtom(d, "_NET_STARTUP_INFO_BEGIN", False);
    more_ = XInternAtom(d, "_NET_STARTUP_INFO", False);
    // Senders use PropertyChangeMask on the root, as the desktops' protocol for
    // startup notification asks.
    XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
    XSync(d, False);
}

StartupInfoListener::~StartupInfoListener() {
    if (display_)
        XCloseDisplay(dpy(display_));
}

void StartupInfoListener::read() {
    Display* d = dpy(display_);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != ClientMessage || e.xclient.format != 8 ||
            (e.xclient.message_type != begin_ && e.xclient.message_type != more_))
            continue;
        const unsigned long from = e.xclient.window;
        auto it = std::find_if(partial_.begin(), partial_.end(),
                               [&](const auto& p) { return p.first == from; });
        if (e.xclient.message_type == begin_) {
            // A new beginning from the same window drops its unfinished message.
            if (it != partial_.end())
                partial_.erase(it);
            partial_.emplace_back(from, std::string());
            it = partial_.end() - 1;
        } else if (it == partial_.end()) {
            continue; // a continuation of a message begun before we listened
        }
        const char* bytes = e.xclient.data.b;
        // A piece with fewer than 20 bytes before its NUL is the last: 45 bytes come as 20, 20 and
        // 5. A text of exactly 40 needs a third event, with n = 0, to end it.
        const std::size_t n = strnlen(bytes, 20);
        it->second.append(bytes, n);
        if (n < 20) {
            done_.push_back(it->second);
            partial_.erase(it);
        }
    }
}

std::vector<std::string> StartupInfoListener::messages(std::chrono::milliseconds bound) {
    if (!display_)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + bound;
    read();
    while (done_.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        read();
    }
    // `done_` is not emptied, so a later call returns the earlier messages again, and without
    // waiting.
    return done_;
}

} // namespace lc::test
