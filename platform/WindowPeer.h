#pragma once

#include <QRect>

namespace lc {

class Surface;

// One window of the window system, as the run time drives it. Created hidden.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;

    virtual void show() = 0;
    // Makes the window the active one, keyboard focus on its first button.
    virtual void activate() = 0;
    virtual double clientWidthTwips() const = 0;
    virtual double clientHeightTwips() const = 0;
    virtual Surface& surface() = 0;
    // Puts a device rectangle of the surface on the screen before returning.
    virtual void flush(const QRect& deviceRect) = 0;
};

} // namespace lc
