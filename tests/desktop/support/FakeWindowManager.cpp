/*
 * Plays a minimal window manager on a thread with its own X connection. It announces itself on the
 * root window first and drops map requests until its deaf time is over; after that it marks each
 * requested window in the way the test chose and maps it. The constructor waits for the
 * announcement, and the destructor stops the loop and joins the thread.
 */
#include "FakeWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lc::test {

namespace {
void setCardinals(Display* d, Window w, const char* name, const long* values, int count) {
    XChangeProperty(d, w, XInternAtom(d, name, False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}
} // namespace

FakeWindowManager::FakeWindowManager(const std::string& display, Mark mark,
                                     std::optional<std::chrono::milliseconds> deaf) {
    // Announced before the constructor returns, as a test may look for it at once.
    thread_ = std::thread([this, display, mark, deaf] { run(display, mark, deaf); });
    // Bounded, because run() returns without announcing anything if the display cannot be opened.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !announced_ && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeWindowManager::~FakeWindowManager() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void FakeWindowManager::run(const std::string& display, Mark mark,
                            std::optional<std::chrono::milliseconds> deaf) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return;
    const Window root = DefaultRootWindow(d);
    // From here on, other clients' requests to map a top-level window arrive as MapRequest events
    // and are not carried out by the server.
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
    const long checkId = long(check);
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&checkId), 1);
    // The property must be on the server before announced_ lets the constructor return.
    XSync(d, False);
    announced_ = true;
    const auto announcedAt = std::chrono::steady_clock::now();
    bool listening = false;
    while (!stop_) {
        // With a deaf time of 300 ms, requests handled before then are lost; with none given,
        // listening never begins.
        if (!listening && deaf && std::chrono::steady_clock::now() - announcedAt >= *deaf) {
            listening = true;
            listening_ = std::chrono::steady_clock::now();
        }
        // XNextEvent would block with no event waiting, and the loop could not notice stop_.
        if (!XPending(d)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != MapRequest || !listening)
            continue;
        const Window w = e.xmaprequest.window;
        switch (mark) {
        case Mark::Frame: {
            XWindowAttributes a;
            XGetWindowAttributes(d, w, &a);
            // A 200x100 window gets a 208x124 frame and sits at 4,20 in it, leaving 4 pixels left,
            // right and below and 20 above.
            const Window frame =
                XCreateSimpleWindow(d, root, a.x, a.y, a.width + 8, a.height + 24, 0, 0, 0);
            XReparentWindow(d, w, frame, 4, 20);
            XMapWindow(d, frame);
            break;
        }
        case Mark::State: {
            const long state[2] = {NormalState, None};
            XChangeProperty(d, w, XInternAtom(d, "WM_STATE", False),
                            XInternAtom(d, "WM_STATE", False), 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(state), 2);
            break;
        }
        case Mark::FrameExtents: {
            const long extents[4] = {0, 0, 0, 0};
            setCardinals(d, w, "_NET_FRAME_EXTENTS", extents, 4);
            break;
        }
        }
        // The redirection does not apply to the client that selected it, so this really maps the
        // window.
        XMapWindow(d, w);
        XSync(d, False);
    }
    XCloseDisplay(d);
}

} // namespace lc::test
