// The floor under our figures on this machine: the fastest bare X client we
// know that keeps the program's contract. Each figure goes to the server
// before its call returns, in one send on a socket of its own (taken from xcb,
// written and read directly): a solid figure as one PolyFillRectangle of the
// very rectangles the program fills (its band beside the buttons), a circle as
// one PolyArc of the program's radius and pen. A round trip confirms what was
// sent at least every 4 ms or 64 calls and at the end, by the program's own
// rule and the same trick: a request with a reply rides along half a bound
// earlier (in the figure's own send) and the confirmation waits for its answer,
// polling for it. The figures' requests are assembled before the clock starts,
// so what is timed is the sending and the confirming alone; the program has its
// figures to compute as well.
// sweep: the 4995 lines of the sweep clear; prints its seconds.
// ball: the ball's 2000 circles and its 1000 waits; prints the seconds of the
// whole run and of its waits alone.
// SCALE (default 1): the device pixel ratio the program runs at
// (QT_SCALE_FACTOR), so that window and figures are the program's in pixels.
// TIMES runs the figure that many times over, printing each.
// Usage: flushing-floor-baseline sweep|ball [SCALE [TIMES]]
#include "BallWait.h"
#include "app/Project.h"
#include "desktop/ConfirmationPolicy.h"
#include "desktop/Uncovered.h"
#include "runtime/ButtonLayout.h"
#include "runtime/FormPens.h"
#include "surface/CircleStamps.h"
#include "surface/Surface.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

template <typename T> void append(Bytes& out, const T& value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

// The window, the GC and the socket once taken from xcb: from then on every
// request is written here and every answer read here, xcb only closing it.
class Client {
public:
    Client(int width, int height) {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) {
            std::fprintf(stderr, "flushing-floor-baseline: no display\n");
            std::exit(2);
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {0xF0F0F0, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0,
                          std::uint16_t(width), std::uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
        while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
            const bool exposed = (e->response_type & 0x7f) == XCB_EXPOSE;
            std::free(e);
            if (exposed)
                break;
        }
        gc_ = xcb_generate_id(c_);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(c_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        std::uint64_t sent = 0;
        if (!xcb_take_socket(
                c_, [](void*) { std::abort(); }, nullptr, 0, &sent))
            std::exit(1);
        sequence_ = std::uint16_t(sent);
        fd_ = xcb_get_file_descriptor(c_);
    }
    ~Client() { xcb_disconnect(c_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    xcb_window_t window() const { return window_; }
    xcb_gcontext_t gc() const { return gc_; }

    // One figure: its requests (count of them) in one send, a marker riding
    // along when due, and a confirmation when the rule asks for one.
    void figure(const Bytes& requests, int count) {
        const bool mark = !marker_ && policy_.unconfirmed() + 1 >= MarkerAfter;
        const std::uint8_t* bytes = requests.data();
        std::size_t size = requests.size();
        if (mark) {
            buffer_.assign(requests.begin(), requests.end());
            append(buffer_, InputFocus);
            bytes = buffer_.data();
            size = buffer_.size();
        }
        send(bytes, size);
        sequence_ = std::uint16_t(sequence_ + count);
        const auto now = Clock::now();
        if (mark) {
            sequence_ = std::uint16_t(sequence_ + 1);
            marker_ = Marker{sequence_, now, policy_.unconfirmed() + 1};
        }
        if (!policy_.sent(now))
            return;
        if (marker_) {
            awaitReply(marker_->sequence);
            policy_.confirmedUpTo(marker_->sent, policy_.unconfirmed() - marker_->calls);
            marker_.reset();
        }
        if (policy_.due(Clock::now()))
            confirm();
    }

    void confirm() {
        send(reinterpret_cast<const std::uint8_t*>(&InputFocus), sizeof InputFocus);
        sequence_ = std::uint16_t(sequence_ + 1);
        awaitReply(sequence_);
        marker_.reset();
        policy_.confirmed(Clock::now());
    }

private:
    static constexpr int MarkerAfter = lc::ConfirmationPolicy::MaxUnconfirmed / 2;
    static constexpr xcb_get_input_focus_request_t InputFocus{XCB_GET_INPUT_FOCUS, 0, 1};

    void send(const std::uint8_t* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(fd_, bytes, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                std::exit(1);
            bytes += n;
            size -= std::size_t(n);
        }
    }

    // Every packet the server sends is 32 bytes here (no reply of ours is
    // longer). An error means a figure of ours was wrong: the floor fails
    // rather than time less work. Polled for, as the program does.
    void awaitReply(std::uint16_t sequence) {
        for (;;) {
            const ssize_t n = ::recv(fd_, in_ + held_, sizeof in_ - held_, MSG_DONTWAIT);
            if (n > 0)
                held_ += std::size_t(n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                std::exit(1);
            bool answered = false;
            std::size_t at = 0;
            for (; held_ - at >= 32; at += 32) {
                std::uint16_t s = 0;
                std::memcpy(&s, in_ + at + 2, sizeof s);
                if (in_[at] == 0) {
                    std::fprintf(stderr, "flushing-floor-baseline: X error %d\n", in_[at + 1]);
                    std::exit(3);
                }
                if (in_[at] == 1 && s == sequence)
                    answered = true;
            }
            std::memmove(in_, in_ + at, held_ - at);
            held_ -= at;
            if (answered)
                return;
        }
    }

    struct Marker {
        std::uint16_t sequence;
        Clock::time_point sent;
        int calls;
    };
    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_gcontext_t gc_;
    int fd_;
    std::uint16_t sequence_;
    lc::ConfirmationPolicy policy_;
    std::optional<Marker> marker_;
    Bytes buffer_;
    std::uint8_t in_[4096];
    std::size_t held_ = 0;
};

struct Request {
    Bytes bytes;
    int count = 0;
};

void changeForeground(Request& r, xcb_gcontext_t gc, std::uint32_t pixel) {
    struct {
        xcb_change_gc_request_t header;
        std::uint32_t foreground;
    } change{};
    change.header.major_opcode = XCB_CHANGE_GC;
    change.header.length = sizeof change / 4;
    change.header.gc = gc;
    change.header.value_mask = XCB_GC_FOREGROUND;
    change.foreground = pixel;
    append(r.bytes, change);
    ++r.count;
}

// What the program's window is at this scale: its mapping, size and buttons.
struct Form1 {
    explicit Form1(double scale)
        : description(lc::Project().forms.front()), mapping(15.0, scale),
          logical(mapping.logicalSize(description.clientWidth, description.clientHeight)),
          device(lc::TwipMapping::deviceSize(logical, scale).toSize()),
          scaleWidth(int(mapping.twipsOf(logical.width()))),
          scaleHeight(int(mapping.twipsOf(logical.height()))) {
        for (const lc::ButtonDescription& b : description.buttons)
            buttons.push_back(
                mapping.toDevice(lc::buttonRect(b, mapping), lc::TwipMapping::Edges::Nearest));
    }
    const lc::FormDescription& description;
    lc::TwipMapping mapping;
    QSize logical;
    QSize device;
    int scaleWidth, scaleHeight; // the client in twips, as the routines read it
    std::vector<QRect> buttons;
};

// The sweep's lines as the program's surface makes them, beside the buttons.
std::vector<Request> sweepRequests(const Form1& form, const Client& client) {
    lc::Surface surface(form.mapping, form.device, lc::pensOf(form.description));
    const float height = float(form.scaleHeight);
    std::vector<Request> out;
    for (int i = 1; i <= form.scaleWidth; ++i) {
        const lc::Figure f =
            surface.Line(0x06, float(i), 0, float(i), height, lc::Color::fromRgb(0xF0, 0xF0, 0xF0));
        Request r;
        if (i == 1)
            changeForeground(r, client.gc(), 0xF0F0F0);
        xcb_poly_fill_rectangle_request_t fill{};
        fill.major_opcode = XCB_POLY_FILL_RECTANGLE;
        fill.drawable = client.window();
        fill.gc = client.gc();
        const std::size_t header = r.bytes.size();
        append(r.bytes, fill);
        ++r.count;
        for (const QRect& q : lc::uncovered(f.rect, form.buttons))
            append(r.bytes, xcb_rectangle_t{std::int16_t(q.left()), std::int16_t(q.top()),
                                            std::uint16_t(q.width()), std::uint16_t(q.height())});
        const auto length = std::uint16_t((r.bytes.size() - header) / 4);
        std::memcpy(&r.bytes[header + offsetof(xcb_poly_fill_rectangle_request_t, length)], &length,
                    sizeof length);
        out.push_back(std::move(r));
    }
    return out;
}

void sweep(const std::vector<Request>& requests, Client& client) {
    const auto t0 = Clock::now();
    for (const Request& r : requests)
        client.figure(r.bytes, r.count);
    client.confirm();
    std::printf("%.6f\n", seconds(Clock::now() - t0));
    std::fflush(stdout);
}

// The ball's circles: the program's centres, radius and pen in device pixels.
Request circle(const Form1& form, const Client& client, double twipsX, std::uint32_t pixel) {
    const double y = std::floor(form.scaleHeight / 2.0);
    const QPointF centre = lc::CircleStamps::onPhaseGrid(form.mapping.toDevice(twipsX, y));
    const double r = form.mapping.lengthToDevice(150);
    Request out;
    changeForeground(out, client.gc(), pixel);
    xcb_poly_arc_request_t arc{};
    arc.major_opcode = XCB_POLY_ARC;
    arc.length = (sizeof arc + sizeof(xcb_arc_t)) / 4;
    arc.drawable = client.window();
    arc.gc = client.gc();
    append(out.bytes, arc);
    append(out.bytes,
           xcb_arc_t{std::int16_t(std::lround(centre.x() - r)),
                     std::int16_t(std::lround(centre.y() - r)), std::uint16_t(std::lround(2 * r)),
                     std::uint16_t(std::lround(2 * r)), 0, 360 * 64});
    ++out.count;
    return out;
}

using Circles = std::vector<std::pair<Request, Request>>; // drawn, then erased

Circles ballRequests(const Form1& form, const Client& client) {
    const std::uint32_t background = 0xF0F0F0, green = 0x008000;
    const int width = form.scaleWidth;
    const int steps = width / 20;
    Circles circles;
    for (int sweep = 0; sweep < 2; ++sweep)
        for (int i = 1; i <= steps; ++i) {
            const double x = sweep == 0 ? i * 20.0 : width - i * 20.0;
            circles.emplace_back(circle(form, client, x, green),
                                 circle(form, client, x, background));
        }
    return circles;
}

void ball(const Circles& circles, Client& client) {
    Clock::duration waits{};
    const auto t0 = Clock::now();
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [drawn, erased] : circles) {
            client.figure(drawn.bytes, drawn.count);
            const auto w0 = Clock::now();
            bench::BallWait(500000);
            waits += Clock::now() - w0;
            client.figure(erased.bytes, erased.count);
        }
    client.confirm();
    std::printf("%.6f %.6f\n", seconds(Clock::now() - t0), seconds(waits));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    const bool isBall = argc > 1 && std::strcmp(argv[1], "ball") == 0;
    const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
    const int times = argc > 3 ? std::atoi(argv[3]) : 1;
    if ((!isBall && !(argc > 1 && std::strcmp(argv[1], "sweep") == 0)) || !(scale > 0) ||
        times < 1) {
        std::fprintf(stderr, "usage: flushing-floor-baseline sweep|ball [SCALE [TIMES]]\n");
        return 2;
    }
    const Form1 form(scale);
    Client client(form.device.width(), form.device.height());
    if (isBall) {
        const Circles circles = ballRequests(form, client);
        for (int i = 0; i < times; ++i)
            ball(circles, client);
    } else {
        const std::vector<Request> requests = sweepRequests(form, client);
        for (int i = 0; i < times; ++i)
            sweep(requests, client);
    }
    return 0;
}
