/*
 * Copies a window's pixels from the X server into a QImage, and covers a screen rectangle with a
 * plain window. A grab opens and closes its own connection within the call. A cover keeps its
 * connection until remove(), because the server destroys a client's windows when it disconnects.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lc::test {

QImage grabWindow(std::uintptr_t window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    XWindowAttributes a;
    QImage out;
    if (XGetWindowAttributes(d, window, &a)) {
        XImage* xi = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (xi) {
            out = QImage(a.width, a.height, QImage::Format_RGB32);
            // The top byte is forced to 0xFF, so 0x000000FF is stored as 0xFF0000FF.
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x)
                    out.setPixel(x, y, 0xFF000000u | (XGetPixel(xi, x, y) & 0xFFFFFF));
            XDestroyImage(xi);
        }
    }
    XCloseDisplay(d);
    return out;
}

CoveringWindow::CoveringWindow(int x, int y, int width, int height) {
    Display* d = XOpenDisplay(nullptr);
    display_ = d;
    if (!d)
        return;
    XSetWindowAttributes attrs;
    attrs.override_redirect = True;
    attrs.background_pixel = 0x00FF00FF;
    window_ = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(d, window_);
    // Waits until the server has processed the requests above, which Xlib may still be buffering.
    XSync(d, False);
}

void CoveringWindow::remove() {
    auto* d = static_cast<Display*>(display_);
    if (!d)
        return;
    XDestroyWindow(d, window_);
    XSync(d, False);
    XCloseDisplay(d);
    // Lets the destructor call remove() again harmlessly.
    display_ = nullptr;
}

CoveringWindow::~CoveringWindow() {
    remove();
}

} // namespace lc::test
