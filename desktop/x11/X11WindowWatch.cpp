/*
 * Keeps a single process-wide native event filter and a map from X window id to a context and its
 * callback. Registering and forgetting edit that map; when a destroy event names a window in it,
 * the filter queues the callback on the event loop and drops the entry, so one registration fires
 * at most once.
 */
#include "X11WindowWatch.h"

#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

namespace lc {

X11WindowWatch& X11WindowWatch::instance() {
    static X11WindowWatch* watch = [] {
        auto* w = new X11WindowWatch; // lives as long as the program
        qApp->installNativeEventFilter(w);
        return w;
    }();
    return *watch;
}

void X11WindowWatch::watch(std::uint32_t window, QObject* context, std::function<void()> gone) {
    if (!qApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    // Registering a window id again replaces its earlier context and callback.
    instance().watched_[window] = {context, std::move(gone)};
}

void X11WindowWatch::forget(const QObject* context) {
    std::erase_if(instance().watched_,
                  [context](const auto& entry) { return entry.second.first == context; });
}

bool X11WindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent with SendEvent; clearing it compares the bare type, so 0x91
    // matches as 0x11 (17).
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
        return false;
    const std::uint32_t window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
    const auto it = watched_.find(window);
    if (it == watched_.end())
        return false;
    // Not from inside the toolkit's event handling; and never for a context
    // that has gone, whatever was forgotten.
    if (QObject* context = it->second.first)
        QTimer::singleShot(0, context, std::move(it->second.second));
    watched_.erase(it);
    return false;
}

} // namespace lc
