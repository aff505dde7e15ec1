/*
 * Turns start-up probes of an X display or Wayland socket into either nothing or an exit status
 * with one printed line, and later picks how figures reach a given window. The two checks share a
 * pattern: the probe classifies, a switch words the message, and the caller decides what to do
 * with the status. Choosing a presenter goes from the most specific to the most general, X11
 * first, then Wayland where built in, then the toolkit's repaint. The remaining functions hand
 * broken-connection and destroyed-window handling to the X11 classes.
 */
#include "WindowSystem.h"

#include "core/MessageText.h"
#include "desktop/DisplayName.h"
#include "desktop/ProgramExit.h"
#include "desktop/RepaintPresenter.h"
#include "desktop/Translations.h"
#include "desktop/WaylandSocketProbe.h"
#include "desktop/x11/X11Connection.h"
#include "desktop/x11/X11DisplayProbe.h"
#include "desktop/x11/X11Presenter.h"
#include "desktop/x11/X11WindowWatch.h"
#ifdef LC_HAVE_WAYLAND
#include "desktop/wayland/WaylandPresenter.h"
#endif

#include <QGuiApplication>
#include <QWindow>

namespace lc::WindowSystem {

namespace {
// How much of an X server's reason for a refusal is shown.
constexpr std::size_t RefusalShown = 200;
} // namespace

std::optional<int> checkX11Display(const std::optional<std::string>& display,
                                   std::chrono::milliseconds bound) {
    // Stored before the probe, since every message below reads the name back through
    // x11DisplayName(). Without an argument the name comes from $DISPLAY, while the probe is given
    // an empty string.
    setX11DisplayName(display ? *display : qEnvironmentVariable("DISPLAY").toStdString());
    std::string refusal;
    switch (X11DisplayProbe::probe(display.value_or(""), bound, refusal)) {
    case X11DisplayProbe::Result::Usable:
        return std::nullopt;
    case X11DisplayProbe::Result::Refused:
        // Both texts go into one arg() call, which fills the places in a single pass: a "%2"
        // inside the display name is not taken for the reason's place.
        printLine(translated("Messages", "linecircle: the X display %1 refused the connection: %2")
                      .arg(x11DisplayName(),
                           QString::fromStdString(escapedForMessage(refusal, RefusalShown))));
        return ExitNoDisplay;
    case X11DisplayProbe::Result::Unreachable:
        printLine(translated("Messages", "linecircle: cannot connect to the X display %1")
                      .arg(x11DisplayName()));
        return ExitNoDisplay;
    case X11DisplayProbe::Result::NoAnswer:
        printLine(
            translated("Messages", "linecircle: the X display %1 does not answer (waited %2 s)")
                .arg(x11DisplayName())
                .arg(std::chrono::duration_cast<std::chrono::seconds>(bound).count()));
        return ExitNoDisplay;
    case X11DisplayProbe::Result::UnsupportedDepth:
        printLine(translated("Messages", "linecircle: the colour depth of the X display %1 is not "
                                         "supported (true colour of 15 bits or more is needed)")
                      .arg(x11DisplayName()));
        return ExitNoDisplay;
    }
    // A result that none of the cases names does not stop the program.
    return std::nullopt;
}

std::optional<int> checkWaylandDisplay() {
    std::string path;
    const WaylandSocketProbe::Result result = WaylandSocketProbe::probe(path);
    const QString shown = QString::fromStdString(quotedForMessage(path));
    switch (result) {
    case WaylandSocketProbe::Result::Usable:
        return std::nullopt;
    case WaylandSocketProbe::Result::NoRuntimeFolder:
        // The probe returns before it joins folder and name, so the message shows the name alone,
        // such as wayland-0.
        printLine(translated("Messages", "linecircle: no Wayland socket %1: XDG_RUNTIME_DIR names "
                                         "no folder (an absolute path is needed)")
                      .arg(shown));
        break;
    case WaylandSocketProbe::Result::TooLong:
        // The name, cut, says how long it is.
        printLine(translated("Messages", "linecircle: the Wayland socket path %1 is longer than a "
                                         "socket path can be (at most %2 bytes)")
                      .arg(shown)
                      .arg(WaylandSocketProbe::MaxPath));
        break;
    case WaylandSocketProbe::Result::PermissionDenied:
        printLine(translated("Messages",
                             "linecircle: cannot connect to the Wayland compositor %1: permission "
                             "denied")
                      .arg(shown));
        break;
    case WaylandSocketProbe::Result::NoCompositor:
        // Covers a missing socket as well as a socket file left behind with no listener, which
        // refuses the connection.
        printLine(translated("Messages", "linecircle: no Wayland compositor at %1").arg(shown));
        break;
    }
    return ExitNoDisplay;
}

void onBrokenX11Connection(void (*handler)()) {
    X11DisplayProbe::onBrokenConnection(handler);
}

namespace {
// Only ever set to true, and read at each presenterFor call: presenters made earlier keep their
// way of drawing.
bool repaintPreferred = false;
} // namespace

void preferRepaint() {
    repaintPreferred = true;
}

std::unique_ptr<Presenter> presenterFor(QWindow* window, double imageRatio,
                                        const QRegion& figureArea, Presenter::RepaintFn repaint) {
    // The ratios must be exactly equal: an image at 1.0 in a window at 2.0 goes to the toolkit's
    // repaint, which scales it.
    const bool ownPresenter = imageRatio == window->devicePixelRatio() && !repaintPreferred;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (ownPresenter && x11) {
        if (std::unique_ptr<Presenter> presenter = X11Presenter::forWindow(window))
            return presenter;
        // No connection of our own serves the window (its visual, or no room
        // for another client): the toolkit's repaint, held to the same
        // confirmations on the toolkit's connection.
        xcb_connection_t* toolkit = x11->connection();
        // The X11 branch always returns, so repaint can be moved here. The lambdas hold the
        // toolkit's connection as a plain pointer and do not own it.
        return std::make_unique<RepaintPresenter>(
            std::move(repaint), true,
            RepaintPresenter::ToolkitConnection{
                .send = [toolkit] { X11Connection::flushToolkit(toolkit); },
                .roundTrip = [toolkit] { X11Connection::roundTripToolkit(toolkit); }});
    }
#ifdef LC_HAVE_WAYLAND
    // repaint is copied, not moved: when forWindow returns null, the return at the end still needs
    // it.
    if (ownPresenter)
        if (std::unique_ptr<Presenter> wayland =
                WaylandPresenter::forWindow(window, figureArea, repaint))
            return wayland;
#endif
    (void)figureArea;
    // A Wayland compositor keeps each window's last picture: its exposes (one
    // at every change of the active window) lose nothing.
    const bool keeps = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // An X11 window gets here only when ownPresenter is false, and then without a
    // ToolkitConnection.
    return std::make_unique<RepaintPresenter>(std::move(repaint), !keeps);
}

void watchDestroyed(QWindow* window, QObject* context, std::function<void()> gone) {
    // X window ids are 32 bits wide, so the narrowing loses nothing there. The context is also the
    // key: forgetWindow must be given the same pointer.
    X11WindowWatch::watch(std::uint32_t(window->winId()), context, std::move(gone));
}

void forgetWindow(const QObject* context) {
    X11WindowWatch::forget(context);
}

} // namespace lc::WindowSystem
