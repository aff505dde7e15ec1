#pragma once

#include <QRegion>

#include <cstdint>
#include <memory>
#include <vector>

class QImage;
struct xcb_connection_t;

namespace lc {

// Puts parts of a window's image straight onto its X window, over an X
// connection of its own, and returns once the server has them: one round trip
// a call, without the toolkit's event thread in the way. Callers keep the
// toolkit's own painting of the window consistent with the image.
class X11Presenter {
public:
    // Nullptr where the window cannot be served this way (another server,
    // pixel format or byte order); the caller then uses the toolkit's path.
    static std::unique_ptr<X11Presenter> create(std::uint32_t window);
    ~X11Presenter();

    // False once the connection to the server is lost.
    bool present(const QImage& image, const QRegion& deviceRegion);

private:
    X11Presenter(xcb_connection_t* connection, std::uint32_t window, std::uint32_t gc,
                 std::uint8_t depth, std::size_t maxRequestBytes);
    void put(const QImage& image, const QRect& rect);
    void roundTrip();

    xcb_connection_t* connection_;
    std::uint32_t window_;
    std::uint32_t gc_;
    std::uint8_t depth_;
    std::size_t maxRequestBytes_;
    std::vector<std::uint32_t> rows_;
};

} // namespace lc
