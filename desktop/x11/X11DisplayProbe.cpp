#include "X11DisplayProbe.h"

#include <xcb/xcb.h>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

#include <future>
#include <memory>
#include <thread>

namespace lc {

namespace {
void (*brokenConnectionHandler)() = nullptr;
int onXlibIOError(Display*) {
    brokenConnectionHandler();
    return 0; // Xlib exits if the handler returns
}

X11DisplayProbe::Result look(xcb_connection_t* c, int screenNumber) {
    if (xcb_connection_has_error(c))
        return X11DisplayProbe::Result::Unreachable;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return X11DisplayProbe::Result::Unreachable;
    const xcb_screen_t* screen = it.data;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && d.data->depth >= 15
                           ? X11DisplayProbe::Result::Usable
                           : X11DisplayProbe::Result::UnsupportedDepth;
    return X11DisplayProbe::Result::UnsupportedDepth;
}
} // namespace

X11DisplayProbe::Result X11DisplayProbe::probe(const std::string& name,
                                               std::chrono::milliseconds bound) {
    // The connection is made on a thread of its own so that a server that
    // never sends its setup cannot hold the program; such a thread is left
    // behind blocked, and the program ends soon after.
    auto result = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = result->get_future();
    std::thread([result, name] {
        int screen = 0;
        xcb_connection_t* c = xcb_connect(name.empty() ? nullptr : name.c_str(), &screen);
        const Result r = look(c, screen);
        xcb_disconnect(c);
        result->set_value(r);
    }).detach();
    if (answer.wait_for(bound) != std::future_status::ready)
        return Result::NoAnswer;
    return answer.get();
}

void X11DisplayProbe::onBrokenConnection(void (*handler)()) {
    brokenConnectionHandler = handler;
    XSetIOErrorHandler(onXlibIOError);
}

} // namespace lc
