#include "WaylandPresenter.h"

#include "desktop/DisplayName.h"
#include "desktop/LostDisplay.h"
#include "desktop/Translations.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <poll.h>

namespace lc {

namespace {
using Clock = ConfirmationPolicy::Clock;

// Tells the presenter that the window was hidden: the toolkit then destroys
// the window's surface (and makes a new one when it is shown), which leaves
// our sub-surface attached to nothing.
class HideWatch : public QObject {
public:
    explicit HideWatch(std::function<void()> onHide) : onHide_(std::move(onHide)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            onHide_();
        return false;
    }

private:
    std::function<void()> onHide_;
};
} // namespace

std::unique_ptr<WaylandPresenter>
WaylandPresenter::forWindow(QWindow* window, const QRegion& figureArea, RepaintFn repaint) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display =
        native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
               : nullptr;
    if (!display)
        return nullptr;
    std::unique_ptr<WaylandPresenter> presenter(
        new WaylandPresenter(window, figureArea, display, std::move(repaint)));
    if (!presenter->bindGlobals())
        return nullptr;
    return presenter;
}

WaylandPresenter::WaylandPresenter(QWindow* window, const QRegion& figureArea, wl_display* display,
                                   RepaintFn repaint)
    : window_(window), figureArea_(figureArea), display_(display), repaint_(std::move(repaint)) {
    trimTimer_.setSingleShot(true);
    QObject::connect(&trimTimer_, &QTimer::timeout, [this] { trimWhenIdle(); });
    // Our surface goes with the window: left on a surface the toolkit keeps
    // while the window is hidden, the compositor would go on showing it where
    // the window was.
    hideWatch_ = std::make_unique<HideWatch>([this] {
        shownSinceMade_ = true;
        dropSurface();
        wl_display_flush(display_);
    });
    window->installEventFilter(hideWatch_.get());
}

WaylandPresenter::~WaylandPresenter() {
    if (window_)
        window_->removeEventFilter(hideWatch_.get());
    dropSurface();
    if (shm_)
        wl_shm_destroy(shm_);
    if (subcompositor_)
        wl_subcompositor_destroy(subcompositor_);
    if (compositor_)
        wl_compositor_destroy(compositor_);
    if (registry_)
        wl_registry_destroy(registry_);
    if (wrapper_)
        wl_proxy_wrapper_destroy(wrapper_);
    if (queue_) {
        wl_display_flush(display_);
        wl_event_queue_destroy(queue_);
    }
}

void WaylandPresenter::global(void* data, wl_registry* registry, std::uint32_t name,
                              const char* interface, std::uint32_t version) {
    auto* self = static_cast<WaylandPresenter*>(data);
    // Version 4 of the compositor's surfaces takes damage in buffer pixels.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
        self->compositor_ = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        self->subcompositor_ = static_cast<wl_subcompositor*>(
            wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

// Our own bindings of the globals, on our queue: the toolkit's are dispatched
// by its event thread.
bool WaylandPresenter::bindGlobals() {
    static const wl_registry_listener listener = {.global = &WaylandPresenter::global,
                                                  .global_remove = &WaylandPresenter::globalRemove};
    queue_ = wl_display_create_queue(display_);
    wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
    registry_ = wl_display_get_registry(wrapper_);
    wl_registry_add_listener(registry_, &listener, this);
    if (wl_display_roundtrip_queue(display_, queue_) < 0)
        endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
    return compositor_ && subcompositor_ && shm_;
}

void WaylandPresenter::dropSurface() {
    pool_.reset();
    surfaceShown_ = false;
    if (subsurface_)
        wl_subsurface_destroy(subsurface_);
    if (surface_)
        wl_surface_destroy(surface_);
    subsurface_ = nullptr;
    surface_ = nullptr;
    parent_ = nullptr;
}

// The sub-surface on the window's current surface, at its scale and size;
// made again whenever any of these changed. False while the window has none.
bool WaylandPresenter::ensureSurface() {
    if (!window_ || !window_->handle())
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* parent = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window_));
    if (!parent)
        return false;
    const QPlatformWindow* platform = window_->handle();
    // The toolkit's buffer scale: a whole number, fractional scales rounded its way.
    const int scale = std::max(1, int(std::lround(platform->devicePixelRatio())));
    const QSize size = platform->geometry().size() * scale;
    const QMargins margins = platform->frameMargins();
    if (surface_ && parent == parent_ && !shownSinceMade_ && scale == scale_ &&
        size == bufferSize_ && margins == margins_)
        return true;
    dropSurface();
    shownSinceMade_ = false;
    parent_ = parent;
    scale_ = scale;
    bufferSize_ = size;
    margins_ = margins;
    surface_ = wl_compositor_create_surface(compositor_);
    subsurface_ = wl_subcompositor_get_subsurface(subcompositor_, surface_, parent_);
    // Our surface is committed on its own: figures show without the window's commit.
    wl_subsurface_set_desync(subsurface_);
    // The content starts after the client-side decorations, in surface pixels.
    wl_subsurface_set_position(subsurface_, margins.left(), margins.top());
    wl_surface_set_buffer_scale(surface_, scale);
    wl_region* none = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(surface_, none); // clicks go to the buttons below
    wl_region_destroy(none);
    // Opaque where figures show, in surface pixels rounded inwards.
    wl_region* opaque = wl_compositor_create_region(compositor_);
    for (const QRect& r : figureArea_) {
        const int left = (r.left() + scale - 1) / scale, top = (r.top() + scale - 1) / scale;
        const int right = (r.right() + 1) / scale, bottom = (r.bottom() + 1) / scale;
        if (right > left && bottom > top)
            wl_region_add(opaque, left, top, right - left, bottom - top);
    }
    wl_surface_set_opaque_region(surface_, opaque);
    wl_region_destroy(opaque);
    // The sub-surface and its position take effect with the parent's next
    // commit; the toolkit has nothing pending on it between its own commits.
    wl_surface_commit(parent_);
    pool_ = std::make_unique<WaylandBufferPool>(shm_, size, MaxBufferBytes);
    return true;
}

// Reads what the compositor has sent without waiting: releases arrive on our
// queue whichever thread reads the socket, the toolkit's event thread mostly.
void WaylandPresenter::readArrivedEvents() {
    while (wl_display_prepare_read_queue(display_, queue_) != 0)
        if (wl_display_dispatch_queue_pending(display_, queue_) < 0)
            endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0)
            endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0)
        endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
}

// A buffer the compositor does not hold: one known free, else one whose
// release has arrived (read without waiting), else a new one within the
// bound, else the next release. Nullptr when none can be made and none will
// come back: the compositor may keep the newest as long as it shows it.
WaylandPresenter::Buffer* WaylandPresenter::freeBuffer() {
    if (Buffer* b = pool_->freeBuffer())
        return b;
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0)
        endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
    if (Buffer* b = pool_->freeBuffer())
        return b;
    readArrivedEvents();
    if (Buffer* b = pool_->freeBuffer())
        return b;
    if (pool_->canGrow())
        if (Buffer* b = pool_->makeBuffer())
            return b;
    for (;;) {
        if (!pool_->releaseExpected())
            return nullptr;
        if (wl_display_dispatch_queue(display_, queue_) < 0)
            endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
        if (Buffer* b = pool_->freeBuffer())
            return b;
    }
}

// The rectangle's part of the figure area, from the image into the buffer.
void WaylandPresenter::copy(const QImage& image, Buffer& b, const QRect& rect) {
    const QRect bounds =
        rect.intersected(image.rect()).intersected(QRect(QPoint(0, 0), pool_->size()));
    const std::size_t in = std::size_t(image.bytesPerLine()), out = std::size_t(pool_->stride());
    for (const QRect& area : figureArea_) {
        const QRect r = area.intersected(bounds);
        if (r.isEmpty())
            continue;
        const std::uint8_t* from =
            image.constBits() + std::size_t(r.top()) * in + std::size_t(r.left()) * 4;
        std::uint8_t* to = b.data + std::size_t(r.top()) * out + std::size_t(r.left()) * 4;
        // The image's pixels are opaque 0xffRRGGBB words: the buffer's format.
        for (int row = 0; row < r.height(); ++row, from += in, to += out)
            std::memcpy(to, from, std::size_t(r.width()) * 4);
    }
}

// Writes what is queued; a compositor that does not read (stopped, busy) is
// waited for, one that has gone ends the program.
void WaylandPresenter::flush() {
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN)
            endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
        pollfd p{wl_display_get_fd(display_), POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR)
            endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
        if (p.revents & (POLLERR | POLLHUP))
            endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
    }
}

void WaylandPresenter::endIfLost() const {
    if (wl_display_get_error(display_) != 0)
        endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
}

void WaylandPresenter::present(const QImage& image, const QRegion& deviceRegion) {
    if (fallback_) {
        endIfLost();
        fallback_->present(image, deviceRegion);
        return;
    }
    presentRects(image, std::span<const QRect>(deviceRegion.begin(), deviceRegion.end()),
                 std::nullopt);
}

// The figure's rectangles as they come, with no region made of them.
void WaylandPresenter::presentRects(const QImage& image, std::span<const QRect> rects,
                                    std::optional<QRgb> colour) {
    endIfLost();
    if (fallback_) {
        fallback_->presentRects(image, rects, colour);
        return;
    }
    if (rects.empty())
        return;
    if (!ensureSurface())
        return; // no surface yet: the toolkit's first painting shows the figure
    Buffer* b = freeBuffer();
    if (!b) {
        fallBack(image, pool_->error());
        return;
    }
    // The figure and whatever the buffer missed since it was last shown;
    // never the buttons' pixels, which stay holes.
    QRect figure;
    for (const QRect& r : rects)
        figure |= r;
    copy(image, *b, figure.united(b->missed));
    pool_->shown(*b, figure);
    wl_surface_attach(surface_, b->buffer, 0, 0);
    // The rest of the buffer shows what the surface showed already.
    if (!surfaceShown_)
        wl_surface_damage_buffer(surface_, 0, 0, pool_->size().width(), pool_->size().height());
    else
        for (const QRect& r : rects)
            wl_surface_damage_buffer(surface_, r.x(), r.y(), r.width(), r.height());
    surfaceShown_ = true;
    wl_surface_commit(surface_);
    flush();
    const Clock::time_point now = Clock::now();
    lastFigure_ = now;
    if (!trimTimer_.isActive())
        trimTimer_.start(IdleTrim);
    if (policy_.sent(now))
        confirm();
}

// No buffer can be had (memory or descriptors exhausted): the toolkit's repaint
// takes the figures from now on. Our surface shows nothing any more, so the
// window's own, repainted whole, shows through.
void WaylandPresenter::fallBack(const QImage& image, const std::string& reason) {
    printLine(translated("Messages", "linecircle: cannot make a buffer for the figures on Wayland "
                                     "(%1); drawing through the toolkit instead")
                  .arg(QString::fromStdString(reason)));
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
    flush();
    dropSurface();
    fallback_ = std::make_unique<RepaintPresenter>(repaint_, false);
    fallback_->present(image, figureArea_);
}

int WaylandPresenter::bufferCount() const {
    return pool_ ? pool_->bufferCount() : 0;
}

std::size_t WaylandPresenter::bufferBytes() const {
    return pool_ ? pool_->bytes() : 0;
}

std::size_t WaylandPresenter::trim() {
    if (!pool_)
        return 0;
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0)
        endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
    const std::size_t returned = pool_->trim();
    if (returned > 0)
        flush();
    return returned;
}

// The timer runs from the first figure after a trim; it is started again
// for what remains while figures came since.
void WaylandPresenter::trimWhenIdle() {
    const auto idle = Clock::now() - lastFigure_;
    if (idle < IdleTrim) {
        trimTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(IdleTrim - idle));
        return;
    }
    trim();
}

void WaylandPresenter::confirm() {
    if (policy_.unconfirmed() > 0 && wl_display_roundtrip_queue(display_, queue_) < 0)
        endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
    endIfLost();
    policy_.confirmed(Clock::now());
}

} // namespace lc
