#include "X11Connection.h"

#include "desktop/DisplayName.h"
#include "desktop/LostDisplay.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>

namespace lc {

namespace {
[[noreturn]] void endLost() {
    endOnLostDisplay(DisplayKind::X11, x11DisplayName());
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id,
                                   std::uint8_t* depth) {
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == id) {
                    *depth = d.data->depth;
                    return v.data;
                }
    return nullptr;
}

const xcb_format_t* findFormat(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data;
    return nullptr;
}

// Waits for the reply to a request sent after everything else. It comes
// within tens of microseconds; polling for it first spares the sleep and
// wake-up that a blocking read costs, which is most of a round trip. A server
// that does not answer soon (stopped, or busy) is then waited for.
void awaitReply(xcb_connection_t* c, unsigned sequence) {
    const xcb_get_input_focus_cookie_t cookie{sequence};
    const auto giveUpPolling = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (!xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
        if (xcb_connection_has_error(c))
            return;
        if (std::chrono::steady_clock::now() > giveUpPolling) {
            std::free(xcb_get_input_focus_reply(c, cookie, nullptr));
            return;
        }
    }
    std::free(reply);
    std::free(error);
}

unsigned sendFlushed(xcb_connection_t* c) {
    const unsigned sequence = xcb_get_input_focus(c).sequence;
    xcb_flush(c);
    return sequence;
}
} // namespace

std::unique_ptr<X11Connection> X11Connection::open(const std::string& displayName,
                                                   std::uint32_t window,
                                                   xcb_connection_t* toolkit) {
    xcb_connection_t* c = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    // Made now, so that the connection goes with it whatever follows.
    std::unique_ptr<X11Connection> self(new X11Connection(c, window, toolkit));
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    std::uint8_t depth = 0;
    const xcb_visualtype_t* visual =
        attributes ? findVisual(setup, attributes->visual, &depth) : nullptr;
    std::free(attributes);
    const xcb_format_t* format = visual ? findFormat(setup, depth) : nullptr;
    if (format && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
        self->format_ = PixelFormat::forLayout(
            {.redMask = visual->red_mask,
             .greenMask = visual->green_mask,
             .blueMask = visual->blue_mask,
             .bitsPerPixel = format->bits_per_pixel,
             .scanlinePad = format->scanline_pad,
             .msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST});
    if (!self->format_)
        return nullptr;
    self->depth_ = depth;
    self->gc_ = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, self->gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    self->maxRequestBytes_ = std::size_t(xcb_get_maximum_request_length(c)) * 4;
    self->fd_ = xcb_get_file_descriptor(c);
    return self;
}

X11Connection::X11Connection(xcb_connection_t* connection, std::uint32_t window,
                             xcb_connection_t* toolkit)
    : connection_(connection), window_(window), toolkit_(toolkit) {}

X11Connection::~X11Connection() {
    xcb_disconnect(connection_);
}

void X11Connection::flushToolkit(xcb_connection_t* toolkit) {
    xcb_flush(toolkit);
    if (xcb_connection_has_error(toolkit))
        endLost();
}

void X11Connection::roundTripToolkit(xcb_connection_t* toolkit) {
    awaitReply(toolkit, sendFlushed(toolkit));
    if (xcb_connection_has_error(toolkit))
        endLost();
}

// xcb asks for the socket back before it writes a request of its own (a
// confirmation's); nothing of ours waits to be written, so it is free at once,
// once xcb has counted the requests written since it was taken.
void X11Connection::returnSocket(void* closure) {
    auto* self = static_cast<X11Connection*>(closure);
    self->reportSent();
    self->ownsSocket_ = false;
}

// Counts the requests in xcb's sequence; nothing more is written.
void X11Connection::reportSent() {
    if (unreported_ > 0)
        xcb_writev(connection_, nullptr, 0, unreported_);
    unreported_ = 0;
}

// xcb would poll the socket before every write, a system call as dear as the
// write itself. The socket is taken from xcb just after a request with a
// reply (the last confirmation, or the shared segment's attachment), and
// fewer than 65536 requests go out before the next one, so xcb keeps reading
// the sequence numbers right. xcb counts them when it takes the socket back,
// before any request of its own. A marker rides along at the end of the
// bytes, numbered as xcb will count it.
std::optional<unsigned> X11Connection::send(const std::uint8_t* bytes, std::size_t size,
                                            int requests, bool marker) {
    if (!ownsSocket_) {
        std::uint64_t sent = 0;
        if (!xcb_take_socket(connection_, returnSocket, this, 0, &sent))
            endLost();
        ownsSocket_ = true;
        lastSent_ = sent;
    }
    std::optional<unsigned> markerSequence;
    if (marker) {
        const xcb_get_input_focus_request_t focus{XCB_GET_INPUT_FOCUS, 0, 1};
        marked_.assign(bytes, bytes + size);
        const std::size_t at = marked_.size();
        marked_.resize(at + sizeof focus);
        std::memcpy(&marked_[at], &focus, sizeof focus);
        bytes = marked_.data();
        size = marked_.size();
        ++requests;
        lastSent_ += std::uint64_t(requests);
        markerSequence = unsigned(lastSent_);
    } else {
        lastSent_ += std::uint64_t(requests);
    }
    while (size > 0) {
        const ssize_t n = ::send(fd_, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            size -= std::size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A server that does not read (stopped, busy): wait until it does.
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR)
                endLost();
            if (p.revents & (POLLERR | POLLHUP))
                endLost();
        } else if (n < 0 && errno != EINTR) {
            endLost();
        }
    }
    unreported_ += std::uint64_t(requests);
    return markerSequence;
}

void X11Connection::flush() {
    if (!ownsSocket_)
        xcb_flush(connection_);
}

void X11Connection::waitForToolkit() {
    if (toolkit_)
        std::free(xcb_get_input_focus_reply(toolkit_, xcb_get_input_focus(toolkit_), nullptr));
}

unsigned X11Connection::sendMarker() {
    return sendFlushed(connection_);
}

void X11Connection::awaitMarker(unsigned sequence) {
    reportSent(); // xcb must know the request before it can read its reply
    awaitReply(connection_, sequence);
    discardEvents();
}

void X11Connection::dropMarker(unsigned sequence) {
    reportSent();
    xcb_discard_reply(connection_, sequence);
}

void X11Connection::roundTrip() {
    awaitReply(connection_, sendFlushed(connection_));
    discardEvents();
}

// The connection selects no events: all that arrives unasked are errors.
void X11Connection::discardEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        if (e->response_type == 0)
            ++errorsDiscarded_;
        std::free(e);
    }
}

void X11Connection::endIfLost() const {
    if (xcb_connection_has_error(connection_) || (toolkit_ && xcb_connection_has_error(toolkit_)))
        endLost();
}

} // namespace lc
