/*
 * Reads a window's picture and maps a covering window, both straight through the X server. Each
 * grab makes a Desktop of its own, while a CoveringWindow keeps one display connection from
 * construction until remove(), which the destructor also calls.
 */
#include "ScreenGrab.h"

#include "tests/desktop/support/Desktop.h"

#include <X11/Xlib.h>

namespace lc::test {

QImage grabWindow(std::uintptr_t window) {
    Desktop desktop;
    return desktop.connected() ? desktop.grab(window) : QImage();
}

CoveringWindow::CoveringWindow(int x, int y, int width, int height) {
    Display* d = XOpenDisplay(nullptr);
    display_ = d;
    if (!d)
        return;
    XSetWindowAttributes attrs;
    // Override-redirect keeps a window manager from moving or framing the window, so it covers
    // exactly the given rectangle.
    attrs.override_redirect = True;
    attrs.background_pixel = 0x00FF00FF;
    window_ = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(d, window_);
    // Waits until the server has handled the requests, so the window is mapped once the
    // constructor returns.
    XSync(d, False);
}

void CoveringWindow::remove() {
    auto* d = static_cast<Display*>(display_);
    if (!d)
        return;
    XDestroyWindow(d, window_);
    XSync(d, False);
    XCloseDisplay(d);
    // Null marks the window as gone, so the destructor does nothing after an explicit remove().
    display_ = nullptr;
}

CoveringWindow::~CoveringWindow() {
    remove();
}

} // namespace lc::test
