// The floor under our figures on this machine: a bare X client that draws the
// same figures with the server's own requests and only flushes each one to the
// server (no round trip), then confirms the lot once at the end. No program
// that sends every figure before going on can be faster.
// sweep: the 4995 two-pixel lines of the sweep clear; prints its seconds.
// ball: the ball's 2000 circles and its 1000 waits; prints the seconds of the
// whole run and of its waits alone.
// Usage: flushing-floor-baseline sweep|ball
#include <xcb/xcb.h>

#include "BallWait.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (xcb_connection_has_error(c))
        std::exit(1);
}

void colour(xcb_connection_t* c, xcb_gcontext_t gc, std::uint32_t pixel) {
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &pixel);
}

// The ball at x = 20 ... twips on a 5000 x 3870 window, 15 twips a pixel: radius 10,
// pen 2, centre line at 129.
void circle(xcb_connection_t* c, xcb_window_t w, xcb_gcontext_t gc, int step) {
    const xcb_arc_t arc{std::int16_t(step * 4 / 3 - 10), 119, 20, 20, 0, 360 * 64};
    xcb_poly_arc(c, w, gc, 1, &arc);
    xcb_flush(c);
}

void ball(xcb_connection_t* c, xcb_window_t w, xcb_gcontext_t gc) {
    const std::uint32_t background = 0xF0F0F0, green = 0x008000;
    Clock::duration waits{};
    const auto t0 = Clock::now();
    for (int pass = 0; pass < 2; ++pass)
        for (int sweep = 0; sweep < 2; ++sweep)
            for (int i = 1; i <= 250; ++i) {
                const int step = sweep == 0 ? i * 20 / 15 : (5000 - i * 20) / 15;
                colour(c, gc, green);
                circle(c, w, gc, step);
                const auto w0 = Clock::now();
                bench::BallWait(500000);
                waits += Clock::now() - w0;
                colour(c, gc, background);
                circle(c, w, gc, step);
            }
    roundTrip(c);
    std::printf("%.6f %.6f\n", seconds(Clock::now() - t0), seconds(waits));
}

void sweep(xcb_connection_t* c, xcb_window_t w, xcb_gcontext_t gc) {
    colour(c, gc, 0xF0F0F0);
    const auto t0 = Clock::now();
    for (int i = 1; i <= 4995; ++i) {
        const std::int16_t x = std::int16_t((i * 2 + 15) / 30); // i / 15 rounded
        const xcb_segment_t line{x, 0, x, 258};
        xcb_poly_segment(c, w, gc, 1, &line);
        xcb_flush(c);
    }
    roundTrip(c);
    std::printf("%.6f\n", seconds(Clock::now() - t0));
}
} // namespace

int main(int argc, char** argv) {
    const bool isBall = argc > 1 && std::strcmp(argv[1], "ball") == 0;
    if (!isBall && !(argc > 1 && std::strcmp(argv[1], "sweep") == 0)) {
        std::fprintf(stderr, "usage: flushing-floor-baseline sweep|ball\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "flushing-floor-baseline: no display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {0xF0F0F0, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 333, 258, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, w);
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const bool exposed = (e->response_type & 0x7f) == XCB_EXPOSE;
        std::free(e);
        if (exposed)
            break;
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t gcValues[] = {0x008000, 2};
    xcb_create_gc(c, gc, w, XCB_GC_FOREGROUND | XCB_GC_LINE_WIDTH, gcValues);
    roundTrip(c);
    if (isBall)
        ball(c, w, gc);
    else
        sweep(c, w, gc);
    xcb_disconnect(c);
    return 0;
}
