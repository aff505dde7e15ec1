#pragma once

#include "desktop/ConfirmationPolicy.h"
#include "desktop/Presenter.h"
#include "desktop/RepaintPresenter.h"
#include "desktop/wayland/WaylandBufferPool.h"

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

namespace lc {

// All that a window says to a Wayland compositor besides the toolkit's own
// painting. Figures go onto a surface of our own, a desynchronised sub-surface
// just above the window's, so that they show without waiting for the
// compositor's frame callbacks (which the toolkit's painting waits for). Its
// buffers are opaque over the client area and transparent over the buttons,
// which the toolkit keeps painting below; clicks pass through to them (empty
// input region).
//
// Every figure is copied into a buffer the compositor does not hold, committed
// and flushed before present returns; ConfirmationPolicy's round trips go over
// a queue of our own, so they never dispatch the toolkit's events and work
// beside its event thread. A compositor gone ends the program
// (endOnLostDisplay, ExitLostDisplay) at the next figure or confirmation at the latest.
//
// Buffers (WaylandBufferPool): releases are read only when no free buffer is
// known; more are made while none is free, up to MaxBufferBytes for the
// window (never fewer than two); past that a figure waits for a release. A
// buffer the compositor holds is never written. After IdleTrim without a
// figure, free buffers beyond one are given back. When no buffer can be made
// and none will come back, the figures go through the toolkit's repaint from
// then on (one line on stderr says why), instead of waiting for ever.
class WaylandPresenter : public Presenter {
public:
    // Memory the window's buffers may take together: about 70 of a 333 x 258
    // window's 344 KB buffers, 8 at scale 3 (making and filling more costs
    // more than waiting for releases).
    static constexpr std::size_t MaxBufferBytes = std::size_t(24) << 20;
    static constexpr std::chrono::milliseconds IdleTrim{2000};

    // Nullptr when the application does not run on Wayland or the compositor
    // lacks what is needed. figureArea: the device pixels figures may show on
    // (the client area without its buttons); repaint: the toolkit's
    // synchronous repaint, for figures when no buffer can be had.
    static std::unique_ptr<WaylandPresenter> forWindow(QWindow* window, const QRegion& figureArea,
                                                       RepaintFn repaint = {});
    ~WaylandPresenter() override;
    WaylandPresenter(const WaylandPresenter&) = delete;
    WaylandPresenter& operator=(const WaylandPresenter&) = delete;

    void present(const QImage& image, const QRegion& deviceRegion) override;
    void presentRects(const QImage& image, std::span<const QRect> rects,
                      std::optional<QRgb> colour) override;
    void confirm() override;
    // The compositor keeps each window's picture across exposes.
    bool exposeLosesPixels() const override { return false; }
    // A late frame callback makes the toolkit call the window unexposed; our
    // surface shows all the same, so any visible window takes figures.
    bool canPresent(const QWindow& window) const override { return window.isVisible(); }

    // The buffers the window has now and the bytes they take.
    int bufferCount() const;
    std::size_t bufferBytes() const;
    // Whether figures go through the toolkit's repaint, no buffer to be had.
    bool fellBack() const { return fallback_ != nullptr; }
    // Gives back the free buffers beyond one now, as IdleTrim does; the bytes returned.
    std::size_t trim();

private:
    using Buffer = WaylandBufferPool::Buffer;

    WaylandPresenter(QWindow* window, const QRegion& figureArea, wl_display* display,
                     RepaintFn repaint);
    bool bindGlobals();
    bool ensureSurface();
    void dropSurface();
    Buffer* freeBuffer();
    void readArrivedEvents();
    void copy(const QImage& image, Buffer& buffer, const QRect& rect);
    void fallBack(const QImage& image, const std::string& reason);
    void trimWhenIdle();
    void flush();
    void endIfLost() const;

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}

    QPointer<QWindow> window_;
    QRegion figureArea_; // device pixels
    wl_display* display_;
    wl_event_queue* queue_ = nullptr;
    wl_display* wrapper_ = nullptr; // the display's proxy on queue_
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;

    wl_surface* parent_ = nullptr; // the toolkit's, for the window's content
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    QSize bufferSize_;
    int scale_ = 1;
    QMargins margins_;
    bool shownSinceMade_ = true; // the window was hidden and shown since: its surface is new

    std::unique_ptr<WaylandBufferPool> pool_; // of the current surface
    bool surfaceShown_ = false;               // a buffer was committed on it

    RepaintFn repaint_;
    std::unique_ptr<RepaintPresenter> fallback_;
    QTimer trimTimer_;
    ConfirmationPolicy::Clock::time_point lastFigure_{};

    std::unique_ptr<QObject> hideWatch_;
    ConfirmationPolicy policy_;
};

} // namespace lc
