#include "X11Presenter.h"

#include "desktop/x11/PolyFillWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace lc {

namespace {
struct ChangeForeground {
    xcb_change_gc_request_t header;
    std::uint32_t foreground;
};
} // namespace

std::unique_ptr<X11Presenter> X11Presenter::forWindow(QWindow* window) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return nullptr;
    // The display the toolkit was told to use (its -display argument, say), not $DISPLAY.
    std::string name;
    if (Display* display = x11->display())
        name = XDisplayString(display);
    return open(name, std::uint32_t(window->winId()), x11->connection());
}

std::unique_ptr<X11Presenter> X11Presenter::open(const std::string& displayName,
                                                 std::uint32_t window, xcb_connection_t* toolkit) {
    std::unique_ptr<X11Connection> connection = X11Connection::open(displayName, window, toolkit);
    if (!connection)
        return nullptr;
    return std::make_unique<X11Presenter>(std::move(connection));
}

X11Presenter::X11Presenter(std::unique_ptr<X11Connection> connection)
    : connection_(std::move(connection)), confirmation_(*connection_) {}

X11Presenter::~X11Presenter() = default;

void X11Presenter::prepare(QSize imageSize) {
    if (prepared_)
        return;
    prepared_ = true;
    shared_ = X11SharedImage::attach(*connection_, imageSize);
}

// A figure's requests in one write; a marker due rides along with them.
void X11Presenter::send(const std::uint8_t* bytes, std::size_t size, int requests) {
    marker_ = connection_->send(bytes, size, requests, confirmation_.markNextFigure());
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
    change.header.gc = connection_->gc();
    change.header.value_mask = XCB_GC_FOREGROUND;
    std::memcpy(fillRequests_.data(), &change, sizeof change);
    PolyFillWriter writer(connection_->window(), connection_->gc(), connection_->maxRequestBytes());
    writer.open(fillRequests_);
    for (const QRect& r : rects)
        writer.add(r.intersected(bounds));
    fillRequestCount_ = writer.close();
}

void X11Presenter::put(const QImage& image, const QRect& rect) {
    if (rect.isEmpty())
        return;
    if (shared_ && image.size() == shared_->size()) {
        shared_->put(image, rect, requests_);
        ++requestCount_;
        return;
    }
    const PixelFormat& format = connection_->format();
    const int width = rect.width();
    const std::size_t rowBytes = std::size_t(format.bytesPerRow(width));
    // Room for the request header within the server's limit.
    const int rowsPerRequest =
        std::max<int>(1, int((connection_->maxRequestBytes() - 64) / rowBytes));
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
            format.convertRow(reinterpret_cast<const QRgb*>(in), width, out);
        xcb_put_image(connection_->xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection_->window(),
                      connection_->gc(), std::uint16_t(width), std::uint16_t(rows),
                      std::int16_t(rect.left()), std::int16_t(top), 0, connection_->depth(),
                      std::uint32_t(bytes), rows_.data());
    }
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
void X11Presenter::presentParts(const QImage& image, const QRect&, std::span<const QRect> parts,
                                QRgb colour) {
    presentRects(image, parts, colour);
}

void X11Presenter::presentRects(const QImage& image, std::span<const QRect> rects,
                                std::optional<QRgb> colour) {
    prepare(image.size());
    if (toolkitPainted_) {
        connection_->waitForToolkit();
        toolkitPainted_ = false;
    }
    marker_.reset();
    if (colour) {
        fill(rects, image.rect(), connection_->format().storedPixel(*colour));
    } else {
        requests_.clear();
        requestCount_ = 0;
        for (const QRect& r : rects)
            put(image, r.intersected(image.rect()));
        if (!requests_.empty())
            send(requests_.data(), requests_.size(), requestCount_);
    }
    connection_->flush();
    confirmation_.sent(marker_);
}

} // namespace lc
