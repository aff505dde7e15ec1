#include "X11Presenter.h"

#include <QImage>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace lc {

namespace {
bool hasThirtyTwoBitPixels(const xcb_setup_t* setup, std::uint8_t depth) {
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32;
    return false;
}

bool littleEndianHost() {
    const std::uint32_t one = 1;
    std::uint8_t first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}
} // namespace

std::unique_ptr<X11Presenter> X11Presenter::create(std::uint32_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool usable = geometry && (geometry->depth == 24 || geometry->depth == 32) &&
                        hasThirtyTwoBitPixels(setup, geometry->depth) &&
                        setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && littleEndianHost();
    const std::uint8_t depth = geometry ? geometry->depth : 0;
    std::free(geometry);
    if (!usable) {
        xcb_disconnect(c);
        return nullptr;
    }
    const std::uint32_t gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(c)) * 4;
    return std::unique_ptr<X11Presenter>(new X11Presenter(c, window, gc, depth, maxBytes));
}

X11Presenter::X11Presenter(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc,
                           std::uint8_t depth, std::size_t maxRequestBytes)
    : connection_(connection), window_(window), gc_(gc), depth_(depth),
      maxRequestBytes_(maxRequestBytes) {}

X11Presenter::~X11Presenter() {
    xcb_disconnect(connection_);
}

void X11Presenter::put(const QImage& image, const QRect& rect) {
    if (rect.isEmpty())
        return;
    const int width = rect.width();
    const std::size_t rowBytes = std::size_t(width) * 4;
    // Room for the request header within the server's limit.
    const int rowsPerRequest =
        std::max<int>(1, int((maxRequestBytes_ - 64) / std::max<std::size_t>(rowBytes, 1)));
    for (int top = rect.top(); top <= rect.bottom(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, rect.bottom() + 1 - top);
        rows_.resize(std::size_t(width) * std::size_t(rows));
        for (int r = 0; r < rows; ++r)
            std::memcpy(&rows_[std::size_t(r) * std::size_t(width)],
                        image.constScanLine(top + r) + std::size_t(rect.left()) * 4, rowBytes);
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, std::uint16_t(width),
                      std::uint16_t(rows), std::int16_t(rect.left()), std::int16_t(top), 0, depth_,
                      std::uint32_t(rowBytes * std::size_t(rows)),
                      reinterpret_cast<const std::uint8_t*>(rows_.data()));
    }
}

// Waits for the server to answer a request sent after the image. The answer
// comes within tens of microseconds; polling for it first spares the sleep and
// wake-up that a blocking read costs, which is most of a round trip.
void X11Presenter::roundTrip() {
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(connection_);
    xcb_flush(connection_);
    const auto giveUpPolling = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (!xcb_poll_for_reply(connection_, cookie.sequence, &reply, &error)) {
        if (xcb_connection_has_error(connection_))
            return;
        if (std::chrono::steady_clock::now() > giveUpPolling) {
            std::free(xcb_get_input_focus_reply(connection_, cookie, nullptr));
            return;
        }
    }
    std::free(reply);
    std::free(error);
}

bool X11Presenter::present(const QImage& image, const QRegion& deviceRegion) {
    for (const QRect& r : deviceRegion)
        put(image, r.intersected(image.rect()));
    roundTrip();
    return xcb_connection_has_error(connection_) == 0;
}

} // namespace lc
