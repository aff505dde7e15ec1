#pragma once

#include "desktop/Presenter.h"
#include "desktop/x11/X11Confirmation.h"
#include "desktop/x11/X11Connection.h"
#include "desktop/x11/X11SharedImage.h"

#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QWindow;
struct xcb_connection_t;

namespace lc {

// Figures straight onto an X window, in its visual's pixel format, over a
// connection of the window's own (X11Connection): no round trip through the
// toolkit's event thread, and each figure sent before its call returns. Where
// the server shares memory with this process (X11SharedImage) a figure is a
// small request naming its rectangle; elsewhere its rows go out with
// PutImage. A region of one colour goes as a fill of its rectangles in the
// very pixel value the rows would hold, with no pixels to convert, copy or
// carry. A figure after the toolkit's painting waits until that painting is
// drawn, or the toolkit's older picture could land over it. Confirmed as
// X11Confirmation says.
class X11Presenter : public Presenter {
public:
    // Nullptr when the application does not run on X11 or the window cannot
    // be served (its visual, or a display our own connection cannot reach).
    static std::unique_ptr<X11Presenter> forWindow(QWindow* window);
    // Any client's window on the named display (empty: $DISPLAY); nullptr
    // where it cannot be served. toolkit, the connection the window's own
    // client paints over, may be null: nothing is then waited for on it.
    static std::unique_ptr<X11Presenter> open(const std::string& displayName, std::uint32_t window,
                                              xcb_connection_t* toolkit);
    explicit X11Presenter(std::unique_ptr<X11Connection> connection);
    ~X11Presenter() override;

    void present(const QImage& image, const QRegion& deviceRegion) override;
    void presentFill(const QImage& image, const QRegion& deviceRegion, QRgb colour) override;
    void presentRects(const QImage& image, std::span<const QRect> rects,
                      std::optional<QRgb> colour) override;
    void presentParts(const QImage& image, const QRect& rect, std::span<const QRect> parts,
                      QRgb colour) override;
    // The shared segment, at the image's size; else at the first figure's.
    void prepare(QSize imageSize) override;
    void toolkitPainted() override { toolkitPainted_ = true; }
    void confirm() override { confirmation_.confirm(); }

    bool sharesMemory() const { return shared_ != nullptr; }
    int unconfirmed() const { return confirmation_.unconfirmed(); }
    std::uint64_t errorsDiscarded() const { return connection_->errorsDiscarded(); }

private:
    void put(const QImage& image, const QRect& rect);
    void fill(std::span<const QRect> rects, QRect bounds, std::uint32_t pixel);
    void assembleFill(std::span<const QRect> rects, QRect bounds);
    void send(const std::uint8_t* bytes, std::size_t size, int requests);

    std::unique_ptr<X11Connection> connection_;
    X11Confirmation confirmation_;
    bool prepared_ = false;
    std::unique_ptr<X11SharedImage> shared_;
    std::vector<std::uint8_t> rows_;
    std::vector<std::uint8_t> requests_;      // a figure's requests of our own, sent at once
    int requestCount_ = 0;                    // how many requests_ holds
    std::optional<std::uint32_t> foreground_; // the GC's, once a fill has set it
    // The last fill's requests, a ChangeGC's room before them: a figure that
    // fills what the last one filled (a sweep fills each column many times
    // over) sends them again as they are.
    std::vector<std::uint8_t> fillRequests_;
    int fillRequestCount_ = 0;
    std::vector<QRect> filled_; // what they fill, within fillBounds_
    QRect fillBounds_;
    std::optional<unsigned> marker_; // the one the figure being sent carried
    // Since the toolkit's requests were last known drawn; it may have painted
    // before this object was made.
    bool toolkitPainted_ = true;
};

} // namespace lc
