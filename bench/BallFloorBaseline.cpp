// The floor under the rolling ball on this machine: its 1000 waits, and its 2000
// circles drawn by the X server itself, each confirmed by a round trip polled for
// (the cheapest confirmation there is) before the next step. No program that
// puts every circle on the screen before going on can be faster.
// Prints the seconds of the whole run and of its waits alone.
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include "BallWait.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void roundTrip(xcb_connection_t* c) {
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    xcb_flush(c);
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (!xcb_poll_for_reply(c, cookie.sequence, &reply, &error))
        if (xcb_connection_has_error(c))
            std::exit(1);
    std::free(reply);
    std::free(error);
}

// The ball at x = 20 ... twips on a 5000 x 3870 window, 15 twips a pixel: radius 10,
// pen 2, centre line at 129.
void circle(xcb_connection_t* c, xcb_window_t w, xcb_gcontext_t gc, int step) {
    const xcb_arc_t arc{std::int16_t(step * 4 / 3 - 10), 119, 20, 20, 0, 360 * 64};
    xcb_poly_arc(c, w, gc, 1, &arc);
    roundTrip(c);
}

void colour(xcb_connection_t* c, xcb_gcontext_t gc, std::uint32_t pixel) {
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &pixel);
}
} // namespace

int main() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "ball-floor-baseline: no display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t background = 0xF0F0F0, green = 0x008000;
    const std::uint32_t values[] = {background, XCB_EVENT_MASK_EXPOSURE};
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
    const std::uint32_t gcValues[] = {green, 2};
    xcb_create_gc(c, gc, w, XCB_GC_FOREGROUND | XCB_GC_LINE_WIDTH, gcValues);
    roundTrip(c);

    std::chrono::steady_clock::duration waits{};
    const auto t0 = std::chrono::steady_clock::now();
    for (int pass = 0; pass < 2; ++pass)
        for (int sweep = 0; sweep < 2; ++sweep)
            for (int i = 1; i <= 250; ++i) {
                const int step = sweep == 0 ? i * 20 / 15 : (5000 - i * 20) / 15;
                colour(c, gc, green);
                circle(c, w, gc, step);
                const auto w0 = std::chrono::steady_clock::now();
                bench::BallWait(500000);
                waits += std::chrono::steady_clock::now() - w0;
                colour(c, gc, background);
                circle(c, w, gc, step);
            }
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%.6f %.6f\n", std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(waits).count());
    xcb_disconnect(c);
    return 0;
}
