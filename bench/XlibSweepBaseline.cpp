// Baseline for the sweep clear: the machine's best at putting 4995 two-pixel
// vertical lines on a 333 x 258 window, each one confirmed by the server.
// Prints the seconds the lines took.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xlib-sweep-baseline: no display\n");
        return 2;
    }
    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 333, 258, 0, 0, 0xF0F0F0);
    XSelectInput(d, w, ExposureMask);
    XMapWindow(d, w);
    XEvent e;
    do {
        XNextEvent(d, &e);
    } while (e.type != Expose);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetForeground(d, gc, 0xF0F0F0);
    XSetLineAttributes(d, gc, 2, LineSolid, CapButt, JoinMiter);
    XSync(d, False);

    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= 4995; ++i) {
        const int x = (i * 2 + 15) / 30; // i / 15 rounded
        XDrawLine(d, w, gc, x, 0, x, 258);
        XSync(d, False);
    }
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%.6f\n", std::chrono::duration<double>(t1 - t0).count());
    XCloseDisplay(d);
    return 0;
}
