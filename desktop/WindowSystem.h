#pragma once

#include "desktop/Presenter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;
class QWindow;

namespace lc {

// What the desktop layer asks of the window system it runs on. The one place
// that knows which window systems there are: each answer comes from the code
// for the platform the toolkit runs on, or a toolkit-only default.
namespace WindowSystem {

// Before the toolkit connects: whether the X display (empty: $DISPLAY) can
// serve the program. Nullopt when it can; else the exit status, its one line
// already printed. Messages name the display from then on.
std::optional<int> checkX11Display(const std::optional<std::string>& display,
                                   std::chrono::milliseconds bound);
// Before the toolkit connects: whether the Wayland compositor's socket can be
// connected to. Nullopt when it can; else the exit status, its one line
// already printed.
std::optional<int> checkWaylandDisplay();
// What a broken X connection does until the toolkit sets its own handler.
void onBrokenX11Connection(void (*handler)());

// The presenter for a window whose image has imageRatio device pixels a
// logical one: the window system's own where there is one for the platform
// and the image is at the window's own resolution, else the repaint fallback
// (the toolkit's painting then scales the image). On X11 a window that our
// own presenter cannot serve gets the fallback, confirmed by round trips on
// the toolkit's connection. figureArea: the image's pixels that figures show
// on (all but the buttons').
std::unique_ptr<Presenter> presenterFor(QWindow* window, double imageRatio,
                                        const QRegion& figureArea, Presenter::RepaintFn repaint);
// Figures through the toolkit's repaint even where the window system has a
// presenter of its own: what the program did before it had one, for measuring.
void preferRepaint();

// gone() runs once, from the event loop while context lives, when another
// client destroys the window; until forgetWindow. Nothing where the window
// system lets no other client do that.
void watchDestroyed(QWindow* window, QObject* context, std::function<void()> gone);
void forgetWindow(const QObject* context);

} // namespace WindowSystem

} // namespace lc
