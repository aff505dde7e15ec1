#pragma once

#include "desktop/ConfirmationPolicy.h"
#include "desktop/Presenter.h"
#include "desktop/x11/PixelFormat.h"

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

// All that a window says to an X server besides the toolkit's own painting.
// Figures go straight onto the X window, in the window visual's pixel format,
// over a connection of this window's own to the display the toolkit uses
// (opened by prepare, when the window is shown, or else at the first figure):
// no round trip through the toolkit's event
// thread. Where the server shares memory with this process (MIT-SHM, a local
// display) the window's pixels are kept in a shared segment and each figure is
// a small request naming its rectangle; the server may then read pixels newer
// than the request, never older. Elsewhere the rows go out with PutImage. A
// region of one colour goes as a fill of its rectangles in the very pixel value
// the rows would hold, with no pixels to convert, copy or carry.
// Before a figure that follows the toolkit's painting, a round trip on the
// toolkit's connection makes sure that painting is drawn first. Where the
// visual cannot be served (not TrueColor, or masks that do not map) figures
// are repainted through the toolkit instead and confirmed on its connection.
// Errors the server reports on the own connection (a window destroyed by
// another client, say) are read and counted, never kept.
class X11Presenter : public Presenter {
public:
    // Nullptr when the application does not run on X11.
    static std::unique_ptr<X11Presenter> forWindow(QWindow* window, RepaintFn repaint);
    // Any client's window on the named display (empty: $DISPLAY). toolkit, the
    // connection the window's own client paints over, may be null: nothing is
    // then waited for on it.
    X11Presenter(std::string displayName, std::uint32_t window, xcb_connection_t* toolkit,
                 RepaintFn repaint);
    ~X11Presenter() override;

    void present(const QImage& image, const QRegion& deviceRegion) override;
    void presentFill(const QImage& image, const QRegion& deviceRegion, QRgb colour) override;
    void presentRects(const QImage& image, std::span<const QRect> rects,
                      std::optional<QRgb> colour) override;
    void presentParts(const QImage& image, const QRect& rect, std::span<const QRect> parts,
                      QRgb colour) override;
    void prepare(QSize imageSize) override { openDirect(imageSize); }
    void toolkitPainted() override { toolkitPainted_ = true; }
    void confirm() override;

    // Whether figures go straight to the window (opens the connection if need be).
    bool openDirect(QSize imageSize);
    bool sharesMemory() const { return shared_ != nullptr; }
    int unconfirmed() const { return policy_.unconfirmed(); }
    std::uint64_t errorsDiscarded() const { return errorsDiscarded_; }

private:
    void open(QSize imageSize);
    void openSharedMemory(QSize imageSize);
    void put(const QImage& image, const QRect& rect);
    void putShared(const QImage& image, const QRect& rect);
    void fill(std::span<const QRect> rects, QRect bounds, std::uint32_t pixel);
    void assembleFill(std::span<const QRect> rects, QRect bounds);
    void addRequest(const void* bytes, std::size_t size);
    static void returnSocket(void* closure);
    void send(const std::uint8_t* bytes, std::size_t size, int requests);
    void reportSent();
    void waitForToolkit();
    void roundTrip(xcb_connection_t* connection);
    void awaitReply(xcb_connection_t* connection, unsigned sequence);
    void confirmDue();
    void sendMarker(ConfirmationPolicy::Clock::time_point now);
    void discardEvents();
    void endIfLost() const;

    std::string displayName_;
    std::uint32_t window_;
    xcb_connection_t* toolkit_;
    RepaintFn repaint_;
    bool opened_ = false;
    xcb_connection_t* connection_ = nullptr; // the window's own, once opened
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
    std::optional<PixelFormat> format_; // set where figures go straight to the window
    std::size_t maxRequestBytes_ = 0;
    std::vector<std::uint8_t> rows_;
    std::uint8_t* shared_ = nullptr; // the window's pixels, image-sized, in the format
    std::uint32_t sharedSegment_ = 0;
    QSize sharedSize_;
    std::uint8_t shmOpcode_ = 0;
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
    bool ownsSocket_ = false; // its write side taken from xcb
    int fd_ = -1;
    std::uint64_t unreported_ = 0; // requests written but not yet counted in xcb's sequence
    std::uint64_t lastSent_ = 0;   // the sequence number of the last request written
    bool markWithFigure_ = false;  // the figure being sent carries a marker
    std::optional<unsigned> markedSequence_; // the marker it carried
    std::vector<std::uint8_t> marked_;       // its bytes and the marker's
    ConfirmationPolicy policy_;
    // A request with a reply sent half a confirmation's worth of calls ago,
    // not yet waited for.
    struct Marker {
        unsigned sequence;
        ConfirmationPolicy::Clock::time_point sent;
        int calls; // unconfirmed when it was sent
    };
    std::optional<Marker> marker_;
    // Since the toolkit's requests were last known drawn; it may have painted
    // before this object was made.
    bool toolkitPainted_ = true;
    std::uint64_t errorsDiscarded_ = 0;
};

} // namespace lc
