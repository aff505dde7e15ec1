#include "X11DisplayProbe.h"

#include <xcb/xcb.h>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

#include <array>
#include <fcntl.h>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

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

namespace {
// libxcb writes a server's refusal (its reason: "Authorization required, but
// no authorization protocol specified") straight to stderr, byte for byte.
// While the probe connects, stderr is a pipe of ours, to name the refusal in
// the program's one line instead; nothing else writes then.
class CaughtStderr {
public:
    CaughtStderr() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved_ < 0 || dup2(fds[1], STDERR_FILENO) < 0) {
            close(fds[0]);
            fds[0] = -1;
        }
        close(fds[1]);
        read_ = fds[0];
    }
    ~CaughtStderr() {
        restore();
        if (read_ >= 0)
            close(read_);
    }
    CaughtStderr(const CaughtStderr&) = delete;
    CaughtStderr& operator=(const CaughtStderr&) = delete;

    // stderr as it was; what was written meanwhile, without trailing blanks.
    std::string restore() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        std::string text;
        std::array<char, 4096> buffer;
        for (ssize_t n; read_ >= 0 && text.size() < 65536 &&
                        (n = read(read_, buffer.data(), buffer.size())) > 0;)
            text.append(buffer.data(), std::size_t(n));
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\0'))
            text.pop_back();
        return text;
    }

private:
    int saved_ = -1, read_ = -1;
};
} // namespace

X11DisplayProbe::Result X11DisplayProbe::probe(const std::string& name,
                                               std::chrono::milliseconds bound,
                                               std::string& refusal) {
    CaughtStderr caught;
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
    const bool answered = answer.wait_for(bound) == std::future_status::ready;
    refusal = caught.restore();
    if (!answered)
        return Result::NoAnswer;
    const Result r = answer.get();
    return r == Result::Unreachable && !refusal.empty() ? Result::Refused : r;
}

void X11DisplayProbe::onBrokenConnection(void (*handler)()) {
    brokenConnectionHandler = handler;
    XSetIOErrorHandler(onXlibIOError);
}

} // namespace lc
