/*
 * Appends rectangles to a caller's byte vector as raw fill requests. Each header goes in with
 * length zero, and endRequest patches it when add finds the request full or close ends the batch.
 * open must come before add, because out_ is null outside a batch.
 */
#include "PolyFillWriter.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace lc {

PolyFillWriter::PolyFillWriter(std::uint32_t drawable, std::uint32_t gc,
                               std::size_t maxRequestBytes)
    : drawable_(drawable), gc_(gc) {
    const std::size_t maxBytes = std::min<std::size_t>(maxRequestBytes, std::size_t{0xFFFF} * 4);
    // At the 16-bit bound, 262140 bytes less the 12-byte header hold 32766 rectangles of 8 bytes.
    perRequest_ = (maxBytes - sizeof(xcb_poly_fill_rectangle_request_t)) / sizeof(xcb_rectangle_t);
}

void PolyFillWriter::open(std::vector<std::uint8_t>& out) {
    out_ = &out;
    requestOpen_ = false;
    requests_ = 0;
}

void PolyFillWriter::add(const QRect& r) {
    if (r.isEmpty())
        return;
    const auto append = [this](const void* bytes, std::size_t size) {
        const std::size_t at = out_->size();
        out_->resize(at + size);
        std::memcpy(&(*out_)[at], bytes, size);
    };
    if (!requestOpen_ || inRequest_ == perRequest_) {
        endRequest();
        xcb_poly_fill_rectangle_request_t request{};
        request.major_opcode = XCB_POLY_FILL_RECTANGLE;
        request.drawable = drawable_;
        request.gc = gc_;
        // Kept as an offset, since later appends may reallocate the vector.
        header_ = out_->size();
        append(&request, sizeof request);
        ++requests_;
        requestOpen_ = true;
        inRequest_ = 0;
    }
    const xcb_rectangle_t rect{std::int16_t(r.left()), std::int16_t(r.top()),
                               std::uint16_t(r.width()), std::uint16_t(r.height())};
    append(&rect, sizeof rect);
    ++inRequest_;
}

void PolyFillWriter::endRequest() {
    if (requestOpen_) {
        // The length counts 4-byte units, header included: two rectangles make 12 + 16 = 28 bytes,
        // so 7.
        const auto length = std::uint16_t((out_->size() - header_) / 4);
        std::memcpy(&(*out_)[header_ + offsetof(xcb_poly_fill_rectangle_request_t, length)],
                    &length, sizeof length);
    }
    requestOpen_ = false;
}

int PolyFillWriter::close() {
    endRequest();
    out_ = nullptr;
    return requests_;
}

} // namespace lc
