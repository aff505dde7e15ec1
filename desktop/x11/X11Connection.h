#pragma once

#include "desktop/x11/PixelFormat.h"
#include "desktop/x11/X11Confirmation.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace lc {

// The program's own connection to the X display the toolkit uses, for one
// window: opened only where figures can go straight to that window, in its
// visual's pixel format (TrueColor, masks that PixelFormat maps). Requests of
// our own are written to its socket directly, never waiting on the toolkit's
// event thread. Errors the server reports on it (a window destroyed by
// another client, say) are read and counted, never kept. A lost display, on
// this connection or on the toolkit's, ends the program (endOnLostDisplay).
class X11Connection : public X11Confirmation::Server {
public:
    // Nullptr when the display (empty: $DISPLAY) cannot be reached or the
    // window's visual cannot be served. toolkit, the connection the window's
    // own client paints over, may be null: nothing is then waited for on it.
    static std::unique_ptr<X11Connection> open(const std::string& displayName, std::uint32_t window,
                                               xcb_connection_t* toolkit);
    ~X11Connection() override;
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // On the toolkit's own connection, for its repaint where ours cannot
    // serve: what it queued is written now; a round trip returns once the
    // server has drawn it. Both end the program on a lost display.
    static void flushToolkit(xcb_connection_t* toolkit);
    static void roundTripToolkit(xcb_connection_t* toolkit);

    xcb_connection_t* xcb() const { return connection_; }
    std::uint32_t window() const { return window_; }
    std::uint32_t gc() const { return gc_; }
    std::uint8_t depth() const { return depth_; }
    const PixelFormat& format() const { return *format_; }
    std::size_t maxRequestBytes() const { return maxRequestBytes_; }

    // Writes whole requests before returning, waiting for a server that does
    // not read. With marker, a marker follows them in the same write: its
    // sequence number is returned.
    std::optional<unsigned> send(const std::uint8_t* bytes, std::size_t size, int requests,
                                 bool marker);
    // What went through xcb (PutImage without shared memory) is written now.
    void flush();
    // Returns once what the toolkit sent so far is drawn: a figure after the
    // toolkit's painting must not land under it.
    void waitForToolkit();
    std::uint64_t errorsDiscarded() const { return errorsDiscarded_; }

    unsigned sendMarker() override;
    void awaitMarker(unsigned sequence) override;
    void dropMarker(unsigned sequence) override;
    void roundTrip() override;
    void endIfLost() const override;

private:
    X11Connection(xcb_connection_t* connection, std::uint32_t window, xcb_connection_t* toolkit);
    static void returnSocket(void* closure);
    void reportSent();
    void discardEvents();

    xcb_connection_t* connection_;
    std::uint32_t window_;
    xcb_connection_t* toolkit_;
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
    std::optional<PixelFormat> format_;
    std::size_t maxRequestBytes_ = 0;
    int fd_ = -1;
    bool ownsSocket_ = false;          // its write side taken from xcb
    std::uint64_t unreported_ = 0;     // requests written but not yet counted in xcb's sequence
    std::uint64_t lastSent_ = 0;       // the sequence number of the last request written
    std::vector<std::uint8_t> marked_; // a marked write's bytes
    std::uint64_t errorsDiscarded_ = 0;
};

} // namespace lc
