#pragma once

#include "surface/Surface.h"

#include <QRect>

namespace lc {

// One window of the window system, as the run time drives it. Created hidden.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;

    virtual void show() = 0;
    // Makes the window the active one, keyboard focus on its first button.
    virtual void activate() = 0;
    virtual double clientWidthTwips() const = 0;
    virtual double clientHeightTwips() const = 0;
    // The surface the next figure is drawn on; a window may make it anew
    // between figures (its resolution changed), so no caller keeps it past one.
    virtual Surface& surface() = 0;
    // Sends a figure the surface drew to the screen before returning; it is
    // drawn there within the presenting bound (see Presenter).
    virtual void flush(const Figure& figure) = 0;
    // Returns once everything flushed is drawn: a handler's end, before the
    // next event is handled.
    virtual void confirm() {}
    // The window system could not make the window's picture (no memory for
    // it): the call that drew fails, as a window call that cannot be done does.
    virtual bool pictureLost() const { return false; }
};

} // namespace lc
