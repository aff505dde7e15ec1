/*
 * Puts changed parts of a window's image straight onto its X window, over a second connection that
 * is opened at the first present and then kept. present converts the rows to the server's pixel
 * layout and sends them; where that connection could not be set up, it calls the toolkit's repaint
 * and flushes the toolkit's connection instead. confirm waits until the server has handled what
 * was sent, and present runs it whenever the policy asks for it. Both end the process when either
 * connection turns out to be broken.
 */
#include "X11Presenter.h"

#include "platform/Program.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace lc {

namespace {
using Clock = ConfirmationPolicy::Clock;

// The result points into the setup data, which belongs to the connection, so it must not be used
// after xcb_disconnect. depth is written only when the visual is found.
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

// Depth counts a pixel's meaningful bits, while the format tells how many bits it occupies in
// image data: depth 24 is commonly sent as 32 bits per pixel.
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
    // With no Xlib display the name stays empty, and open then passes null, which makes
    // xcb_connect fall back on $DISPLAY.
    if (Display* display = x11->display())
        name = XDisplayString(display);
    return std::make_unique<X11Presenter>(name, std::uint32_t(window->winId()), x11->connection(),
                                          std::move(repaint));
}

X11Presenter::X11Presenter(std::string displayName, std::uint32_t window,
                           xcb_connection_t* toolkit, RepaintFn repaint)
    : displayName_(std::move(displayName)), window_(window), toolkit_(toolkit),
      repaint_(std::move(repaint)) {}

// Closes only the own connection, which is null if it was never opened or was refused; toolkit_
// stays with the toolkit.
X11Presenter::~X11Presenter() {
    if (connection_)
        xcb_disconnect(connection_);
}

void X11Presenter::open() {
    // Set before anything can fail, so that a refused set-up is not tried again at each present.
    // connection_ is assigned last, and its being null is what sends present down the toolkit's
    // path.
    opened_ = true;
    xcb_connection_t* c = xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), nullptr);
    // xcb_connect returns an object even when it fails, and that object too must be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), nullptr);
    std::uint8_t depth = 0;
    const xcb_visualtype_t* visual = attributes ? findVisual(setup, attributes->visual, &depth)
                                                : nullptr;
    // The reply is ours to free; visual remains usable because it points into the setup, not into
    // the reply.
    std::free(attributes);
    const xcb_format_t* format = visual ? findFormat(setup, depth) : nullptr;
    // Only in a TrueColor visual do the three masks alone turn a colour into a pixel value; other
    // classes go through a colour map.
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
    // The server states its limit in units of four bytes: 65535 units are 262140 bytes.
    maxRequestBytes_ = std::size_t(xcb_get_maximum_request_length(c)) * 4;
    connection_ = c;
}

bool X11Presenter::direct() {
    if (!opened_)
        open();
    return connection_ != nullptr;
}

// The rectangle must lie inside the image, which present ensures by intersecting, and the image
// must hold 32-bit QRgb pixels, since its scan lines are read as such.
void X11Presenter::put(const QImage& image, const QRect& rect) {
    if (rect.isEmpty())
        return;
    const int width = rect.width();
    const std::size_t rowBytes = std::size_t(format_->bytesPerRow(width));
    // Room for the request header within the server's limit.
    const int rowsPerRequest = std::max<int>(1, int((maxRequestBytes_ - 64) / rowBytes));
    // Sends the rectangle in horizontal bands that each fit one request. With a limit of 262140
    // bytes and rows of 4000 bytes, 262076 / 4000 gives 65 rows a band, so 100 rows go out as 65
    // and 35. QRect::bottom is the last row itself, hence the + 1.
    for (int top = rect.top(); top <= rect.bottom(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, rect.bottom() + 1 - top);
        rows_.resize(rowBytes * std::size_t(rows));
        for (int r = 0; r < rows; ++r)
            format_->convertRow(reinterpret_cast<const QRgb*>(image.constScanLine(top + r)) +
                                    rect.left(),
                                width, &rows_[std::size_t(r) * rowBytes]);
        // XCB has copied or written the data by the time this returns, so the next band can reuse
        // rows_.
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(width),
                      std::uint16_t(rows), std::int16_t(rect.left()), std::int16_t(top), 0, depth_,
                      std::uint32_t(rows_.size()), rows_.data());
    }
}

// Waits for the server to answer a request sent after everything else. The
// answer comes within tens of microseconds; polling for it first spares the
// sleep and wake-up that a blocking read costs, which is most of a round trip.
// A server that does not answer soon (stopped, or busy) is then waited for.
void X11Presenter::roundTrip(xcb_connection_t* c) {
    // The server handles one connection's requests in order, so the answer to this cheap query
    // proves that the earlier ones have been processed.
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    // Polling does not send what is still buffered; without the flush the query might never leave.
    xcb_flush(c);
    const auto giveUpPolling = Clock::now() + std::chrono::milliseconds(2);
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (!xcb_poll_for_reply(c, cookie.sequence, &reply, &error)) {
        if (xcb_connection_has_error(c))
            return;
        if (Clock::now() > giveUpPolling) {
            // Polling has not taken the reply yet, so the same cookie can still be waited for.
            std::free(xcb_get_input_focus_reply(c, cookie, nullptr));
            return;
        }
    }
    std::free(reply);
    std::free(error);
}

// The server keeps no order between two connections. Without this wait, painting the toolkit sent
// earlier could be carried out after our newer image and cover it.
void X11Presenter::waitForToolkit() {
    if (toolkit_)
        std::free(xcb_get_input_focus_reply(toolkit_, xcb_get_input_focus(toolkit_), nullptr));
}

// The own connection selects no events: all that arrives unasked are errors.
void X11Presenter::discardEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
        // Response type 0 marks an error; those of requests sent unchecked, as the puts are,
        // arrive in the event queue.
        if (e->response_type == 0)
            ++errorsDiscarded_;
        std::free(e);
    }
}

void X11Presenter::endIfLost() const {
    if ((connection_ && xcb_connection_has_error(connection_)) ||
        (toolkit_ && xcb_connection_has_error(toolkit_)))
        EndOnLostDisplay();
}

void X11Presenter::present(const QImage& image, const QRegion& deviceRegion) {
    if (direct()) {
        if (toolkitPainted_) {
            waitForToolkit();
            toolkitPainted_ = false;
        }
        // Parts of the region outside the image are cut off; a rectangle with nothing left is
        // skipped by put.
        for (const QRect& r : deviceRegion)
            put(image, r.intersected(image.rect()));
        xcb_flush(connection_);
    } else if (repaint_) {
        repaint_(deviceRegion);
        if (toolkit_)
            xcb_flush(toolkit_);
    }
    endIfLost();
    if (policy_.sent(Clock::now()))
        confirm();
}

void X11Presenter::confirm() {
    if (policy_.unconfirmed() > 0) {
        if (connection_) {
            roundTrip(connection_);
            // After the round trip the errors of all earlier puts have arrived, so this collects
            // them before they pile up.
            discardEvents();
        } else if (toolkit_) {
            roundTrip(toolkit_);
        }
    }
    endIfLost();
    policy_.confirmed(Clock::now());
}

} // namespace lc
