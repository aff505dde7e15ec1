#include "X11Presenter.h"

#include "desktop/DisplayName.h"
#include "desktop/LostDisplay.h"
#include "desktop/x11/PolyFillWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <cerrno>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace lc {

namespace {
using Clock = ConfirmationPolicy::Clock;
// Unconfirmed calls after which a marker goes out (see sendMarker).
constexpr int MarkerAfter = ConfirmationPolicy::MaxUnconfirmed / 2;

struct ChangeForeground {
    xcb_change_gc_request_t header;
    std::uint32_t foreground;
};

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
} // namespace

std::unique_ptr<X11Presenter> X11Presenter::forWindow(QWindow* window, RepaintFn repaint) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return nullptr;
    // The display the toolkit was told to use (its -display argument, say), not $DISPLAY.
    std::string name;
    if (Display* display = x11->display())
        name = XDisplayString(display);
    return std::make_unique<X11Presenter>(name, std::uint32_t(window->winId()), x11->connection(),
                                          std::move(repaint));
}

X11Presenter::X11Presenter(std::string displayName, std::uint32_t window, xcb_connection_t* toolkit,
                           RepaintFn repaint)
    : displayName_(std::move(displayName)), window_(window), toolkit_(toolkit),
      repaint_(std::move(repaint)) {}

X11Presenter::~X11Presenter() {
    if (connection_)
        xcb_disconnect(connection_); // the server detaches the segment
    if (shared_)
        shmdt(shared_);
}

void X11Presenter::open(QSize imageSize) {
    opened_ = true;
    xcb_connection_t* c =
        xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr);
    std::uint8_t depth = 0;
    const xcb_visualtype_t* visual =
        attributes ? findVisual(setup, attributes->visual, &depth) : nullptr;
    std::free(attributes);
    const xcb_format_t* format = visual ? findFormat(setup, depth) : nullptr;
    if (format && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
        format_ = PixelFormat::forLayout(
            {.redMask = visual->red_mask,
             .greenMask = visual->green_mask,
             .blueMask = visual->blue_mask,
             .bitsPerPixel = format->bits_per_pixel,
             .scanlinePad = format->scanline_pad,
             .msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST});
    if (!format_) {
        xcb_disconnect(c);
        return;
    }
    depth_ = depth;
    gc_ = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    maxRequestBytes_ = std::size_t(xcb_get_maximum_request_length(c)) * 4;
    connection_ = c;
    fd_ = xcb_get_file_descriptor(c);
    openSharedMemory(imageSize);
}

// A segment the server attaches read-only; removed at once, so that it goes
// when both sides have let go of it, however this process ends.
void X11Presenter::openSharedMemory(QSize size) {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (!shm || !shm->present || size.isEmpty())
        return;
    const std::size_t bytes =
        std::size_t(format_->bytesPerRow(size.width())) * std::size_t(size.height());
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return;
    void* memory = shmat(id, nullptr, 0);
    // shmat's failure value, (void*)-1, compared without making a pointer of it.
    const bool mapped = reinterpret_cast<std::intptr_t>(memory) != -1;
    const xcb_shm_seg_t segment = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        mapped ? xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment,
                                                                       std::uint32_t(id), 1))
               : nullptr;
    shmctl(id, IPC_RMID, nullptr);
    if (!mapped)
        return;
    if (error) { // a display on another machine
        std::free(error);
        shmdt(memory);
        return;
    }
    shared_ = static_cast<std::uint8_t*>(memory);
    sharedSegment_ = segment;
    sharedSize_ = size;
    shmOpcode_ = shm->major_opcode;
}

// xcb asks for the socket back before it writes a request of its own (a
// confirmation's); nothing of ours waits to be written, so it is free at once,
// once xcb has counted the requests written since it was taken.
void X11Presenter::returnSocket(void* closure) {
    auto* self = static_cast<X11Presenter*>(closure);
    self->reportSent();
    self->ownsSocket_ = false;
}

// Counts the requests in xcb's sequence; nothing more is written.
void X11Presenter::reportSent() {
    if (unreported_ > 0)
        xcb_writev(connection_, nullptr, 0, unreported_);
    unreported_ = 0;
}

// The figures' requests are written to the socket directly: xcb would poll it
// before every write, a system call as dear as the write itself. The socket is
// taken from xcb just after a request with a reply (the last confirmation, or
// the segment's attachment), and fewer than 65536 requests go out before the
// next one, so xcb keeps reading the sequence numbers right. xcb counts them
// when it takes the socket back, before any request of its own.
// A marker due with this figure rides along at the end of its bytes, in the
// same write: the request with a reply, numbered as xcb will count it.
void X11Presenter::send(const std::uint8_t* bytes, std::size_t size, int requests) {
    if (!ownsSocket_) {
        std::uint64_t sent = 0;
        if (!xcb_take_socket(connection_, returnSocket, this, 0, &sent))
            endOnLostDisplay(DisplayKind::X11, x11DisplayName());
        ownsSocket_ = true;
        lastSent_ = sent;
    }
    if (markWithFigure_) {
        const xcb_get_input_focus_request_t focus{XCB_GET_INPUT_FOCUS, 0, 1};
        marked_.assign(bytes, bytes + size);
        const std::size_t at = marked_.size();
        marked_.resize(at + sizeof focus);
        std::memcpy(&marked_[at], &focus, sizeof focus);
        bytes = marked_.data();
        size = marked_.size();
        ++requests;
        markWithFigure_ = false;
        lastSent_ += std::uint64_t(requests);
        markedSequence_ = unsigned(lastSent_);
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
                endOnLostDisplay(DisplayKind::X11, x11DisplayName());
            if (p.revents & (POLLERR | POLLHUP))
                endOnLostDisplay(DisplayKind::X11, x11DisplayName());
        } else if (n < 0 && errno != EINTR) {
            endOnLostDisplay(DisplayKind::X11, x11DisplayName());
        }
    }
    unreported_ += std::uint64_t(requests);
}

bool X11Presenter::openDirect(QSize imageSize) {
    if (!opened_)
        open(imageSize);
    return connection_ != nullptr;
}

namespace {
constexpr std::size_t CacheLine = 64;
constexpr int PixelsPerLine = int(CacheLine / sizeof(std::uint32_t));

// A row of pixels into the shared segment, leaving alone the segment's cache
// lines whose pixels did not change, so that the server's cached copy of them
// stays valid (figures often repeat pixels); the row's part in a line with any
// change is written whole, which takes the line from the server's cache no
// more than one pixel would. A whole line is compared with no branch within,
// which the compiler makes a few vector instructions.
void copyChanged(const std::uint32_t* from, std::uint32_t* to, int width) {
    int x = 0;
    while (x < width) {
        const auto offset = reinterpret_cast<std::uintptr_t>(to + x) % CacheLine;
        const int part = std::min(width - x, PixelsPerLine - int(offset / sizeof(std::uint32_t)));
        std::uint32_t differs = 0;
        if (part == PixelsPerLine) {
            for (int i = 0; i < PixelsPerLine; ++i)
                differs |= to[x + i] ^ from[x + i];
        } else {
            for (int i = 0; i < part; ++i)
                differs |= to[x + i] ^ from[x + i];
        }
        if (differs != 0)
            std::memcpy(to + x, from + x, std::size_t(part) * sizeof(std::uint32_t));
        x += part;
    }
}
} // namespace

void X11Presenter::putShared(const QImage& image, const QRect& rect) {
    const std::size_t stride = std::size_t(image.bytesPerLine());
    const std::size_t sharedStride = std::size_t(format_->bytesPerRow(sharedSize_.width()));
    const std::uint8_t* in =
        image.constBits() + std::size_t(rect.top()) * stride + std::size_t(rect.left()) * 4;
    std::uint8_t* out = shared_ + std::size_t(rect.top()) * sharedStride +
                        std::size_t(rect.left()) * std::size_t(format_->bytesPerPixel());
    const int width = rect.width();
    if (format_->sameAsImage()) {
        for (int r = 0; r < rect.height(); ++r, in += stride, out += sharedStride)
            copyChanged(reinterpret_cast<const std::uint32_t*>(in),
                        reinterpret_cast<std::uint32_t*>(out), width);
    } else {
        for (int r = 0; r < rect.height(); ++r, in += stride, out += sharedStride)
            format_->convertRow(reinterpret_cast<const QRgb*>(in), width, out, false);
    }
    xcb_shm_put_image_request_t request{};
    request.major_opcode = shmOpcode_;
    request.minor_opcode = XCB_SHM_PUT_IMAGE;
    request.length = sizeof request / 4;
    request.drawable = window_;
    request.gc = gc_;
    request.total_width = std::uint16_t(sharedSize_.width());
    request.total_height = std::uint16_t(sharedSize_.height());
    request.src_x = std::uint16_t(rect.left());
    request.src_y = std::uint16_t(rect.top());
    request.src_width = std::uint16_t(rect.width());
    request.src_height = std::uint16_t(rect.height());
    request.dst_x = std::int16_t(rect.left());
    request.dst_y = std::int16_t(rect.top());
    request.depth = depth_;
    request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
    request.shmseg = sharedSegment_;
    addRequest(&request, sizeof request);
}

void X11Presenter::addRequest(const void* bytes, std::size_t size) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    requests_.insert(requests_.end(), first, first + size);
    ++requestCount_;
}

// The foreground is set only when it changes: a sweep's lines share one colour.
// A figure that fills what the last fill filled sends the same requests again.
void X11Presenter::fill(std::span<const QRect> rects, QRect bounds, std::uint32_t pixel) {
    if (bounds != fillBounds_ ||
        !std::equal(rects.begin(), rects.end(), filled_.begin(), filled_.end()))
        assembleFill(rects, bounds);
    if (fillRequestCount_ == 0)
        return;
    std::size_t from = sizeof(ChangeForeground);
    int count = fillRequestCount_;
    if (foreground_ != pixel) {
        std::memcpy(&fillRequests_[offsetof(ChangeForeground, foreground)], &pixel, sizeof pixel);
        from = 0;
        ++count;
        foreground_ = pixel;
    }
    send(fillRequests_.data() + from, fillRequests_.size() - from, count);
}

// The fill's requests after room for a ChangeGC of the foreground.
void X11Presenter::assembleFill(std::span<const QRect> rects, QRect bounds) {
    filled_.assign(rects.begin(), rects.end());
    fillBounds_ = bounds;
    fillRequestCount_ = 0;
    fillRequests_.resize(sizeof(ChangeForeground));
    ChangeForeground change{};
    change.header.major_opcode = XCB_CHANGE_GC;
    change.header.length = sizeof change / 4;
    change.header.gc = gc_;
    change.header.value_mask = XCB_GC_FOREGROUND;
    std::memcpy(fillRequests_.data(), &change, sizeof change);
    PolyFillWriter writer(window_, gc_, maxRequestBytes_);
    writer.open(fillRequests_);
    for (const QRect& r : rects)
        writer.add(r.intersected(bounds));
    fillRequestCount_ = writer.close();
}

void X11Presenter::put(const QImage& image, const QRect& rect) {
    if (rect.isEmpty())
        return;
    if (shared_ && image.size() == sharedSize_)
        return putShared(image, rect);
    const int width = rect.width();
    const std::size_t rowBytes = std::size_t(format_->bytesPerRow(width));
    // Room for the request header within the server's limit.
    const int rowsPerRequest = std::max<int>(1, int((maxRequestBytes_ - 64) / rowBytes));
    // Read through constBits: a scan line per row would check for sharing each time.
    const std::size_t stride = std::size_t(image.bytesPerLine());
    const std::uint8_t* first =
        image.constBits() + std::size_t(rect.top()) * stride + std::size_t(rect.left()) * 4;
    for (int top = rect.top(); top <= rect.bottom(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, rect.bottom() + 1 - top);
        const std::size_t bytes = rowBytes * std::size_t(rows);
        if (rows_.size() < bytes)
            rows_.resize(bytes);
        const std::uint8_t* in = first + std::size_t(top - rect.top()) * stride;
        std::uint8_t* out = rows_.data();
        for (int r = 0; r < rows; ++r, in += stride, out += rowBytes)
            format_->convertRow(reinterpret_cast<const QRgb*>(in), width, out);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(width),
                      std::uint16_t(rows), std::int16_t(rect.left()), std::int16_t(top), 0, depth_,
                      std::uint32_t(bytes), rows_.data());
    }
}

// Waits for the server to answer a request sent after everything else. The
// answer comes within tens of microseconds; polling for it first spares the
// sleep and wake-up that a blocking read costs, which is most of a round trip.
// A server that does not answer soon (stopped, or busy) is then waited for.
void X11Presenter::roundTrip(xcb_connection_t* c) {
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    xcb_flush(c);
    awaitReply(c, cookie.sequence);
}

void X11Presenter::awaitReply(xcb_connection_t* c, unsigned sequence) {
    if (c == connection_)
        reportSent(); // xcb must know the request before it can read its reply
    const xcb_get_input_focus_cookie_t cookie{sequence};
    const auto giveUpPolling = Clock::now() + std::chrono::milliseconds(2);
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (!xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
        if (xcb_connection_has_error(c))
            return;
        if (Clock::now() > giveUpPolling) {
            std::free(xcb_get_input_focus_reply(c, cookie, nullptr));
            return;
        }
    }
    std::free(reply);
    std::free(error);
}

void X11Presenter::waitForToolkit() {
    if (toolkit_)
        std::free(xcb_get_input_focus_reply(toolkit_, xcb_get_input_focus(toolkit_), nullptr));
}

// The own connection selects no events: all that arrives unasked are errors.
void X11Presenter::discardEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        if (e->response_type == 0)
            ++errorsDiscarded_;
        std::free(e);
    }
}

void X11Presenter::endIfLost() const {
    if ((connection_ && xcb_connection_has_error(connection_)) ||
        (toolkit_ && xcb_connection_has_error(toolkit_)))
        endOnLostDisplay(DisplayKind::X11, x11DisplayName());
}

void X11Presenter::present(const QImage& image, const QRegion& deviceRegion) {
    presentRects(image, {deviceRegion.begin(), deviceRegion.end()}, std::nullopt);
}

void X11Presenter::presentFill(const QImage& image, const QRegion& deviceRegion, QRgb colour) {
    presentRects(image, {deviceRegion.begin(), deviceRegion.end()}, colour);
}

// A stamped circle's rows as one fill: the server draws them itself, and the
// shared segment, which stands for no pixels the server shows, is not written
// (every put refreshes what it sends from the image).
void X11Presenter::presentParts(const QImage& image, const QRect& rect,
                                std::span<const QRect> parts, QRgb colour) {
    if (openDirect(image.size()))
        presentRects(image, parts, colour);
    else
        presentRects(image, {&rect, 1}, std::nullopt);
}

void X11Presenter::presentRects(const QImage& image, std::span<const QRect> rects,
                                std::optional<QRgb> colour) {
    if (openDirect(image.size())) {
        if (toolkitPainted_) {
            waitForToolkit();
            toolkitPainted_ = false;
        }
        markWithFigure_ = !marker_ && policy_.unconfirmed() + 1 >= MarkerAfter;
        if (colour) {
            fill(rects, image.rect(), format_->storedPixel(*colour));
        } else {
            requests_.clear();
            requestCount_ = 0;
            for (const QRect& r : rects)
                put(image, r.intersected(image.rect()));
            if (!requests_.empty())
                send(requests_.data(), requests_.size(), requestCount_);
        }
        // What went through xcb (PutImage without shared memory) is written now.
        if (!ownsSocket_)
            xcb_flush(connection_);
    } else if (repaint_) {
        QRegion region;
        region.setRects(rects.data(), int(rects.size()));
        repaint_(region);
        if (toolkit_)
            xcb_flush(toolkit_);
    }
    markWithFigure_ = false; // not sent with the figure: on its own below, if due
    endIfLost();
    const auto now = Clock::now();
    const bool due = policy_.sent(now);
    if (markedSequence_) {
        marker_ = Marker{*markedSequence_, now, policy_.unconfirmed()};
        markedSequence_.reset();
    }
    if (due)
        confirmDue();
    else if (connection_ && !marker_ && policy_.unconfirmed() >= MarkerAfter)
        sendMarker(now);
}

// Half way to a due confirmation a request with a reply goes out unwaited for.
// The confirmation then waits for its reply, which confirms every call up to
// it: the server is still busy with those sent since, so it does not run dry
// and fall asleep at each confirmation, to be woken by the next figure (on a
// shared or virtual machine that wake-up is most of what a round trip costs).
// No call is more than MaxUnconfirmed calls ahead of the server all the same.
void X11Presenter::sendMarker(Clock::time_point now) {
    marker_ = Marker{xcb_get_input_focus(connection_).sequence, now, policy_.unconfirmed()};
    xcb_flush(connection_);
}

void X11Presenter::confirmDue() {
    if (marker_) {
        awaitReply(connection_, marker_->sequence);
        discardEvents();
        policy_.confirmedUpTo(marker_->sent, policy_.unconfirmed() - marker_->calls);
        marker_.reset();
        endIfLost();
    }
    // Due by age even so, or no marker out: everything, at once.
    if (policy_.due(Clock::now()))
        confirm();
}

void X11Presenter::confirm() {
    if (marker_) { // the round trip below confirms it too
        reportSent();
        xcb_discard_reply(connection_, marker_->sequence);
        marker_.reset();
    }
    if (policy_.unconfirmed() > 0) {
        if (connection_) {
            roundTrip(connection_);
            discardEvents();
        } else if (toolkit_) {
            roundTrip(toolkit_);
        }
    }
    endIfLost();
    policy_.confirmed(Clock::now());
}

} // namespace lc
