#pragma once

#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace lc {

class PixelFormat;
class X11Connection;

// A window's pixels, image-sized and in its visual's format, kept in a
// segment of memory the server attaches read-only: a figure is then a small
// request naming its rectangle, and the server may read pixels newer than the
// request, never older. The segment is removed as soon as it is attached, so
// that it goes when both sides have let go of it, however this process ends.
class X11SharedImage {
public:
    // Nullptr where the server shares no memory with this process (no MIT-SHM,
    // a display on another machine) or no segment can be had.
    static std::unique_ptr<X11SharedImage> attach(const X11Connection& connection, QSize size);
    ~X11SharedImage();
    X11SharedImage(const X11SharedImage&) = delete;
    X11SharedImage& operator=(const X11SharedImage&) = delete;

    QSize size() const { return size_; }
    // Writes the rectangle of image (of size()) into the segment, and the
    // request that shows it on the window at the end of requests.
    void put(const QImage& image, const QRect& rect, std::vector<std::uint8_t>& requests);

private:
    X11SharedImage(const X11Connection& connection, std::uint8_t* memory, std::uint32_t segment,
                   QSize size, std::uint8_t opcode);

    const PixelFormat& format_;
    std::uint32_t window_, gc_;
    std::uint8_t depth_;
    std::uint8_t* memory_;
    std::uint32_t segment_;
    QSize size_;
    std::uint8_t opcode_;
};

} // namespace lc
