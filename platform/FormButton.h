#pragma once

#include <QPushButton>

namespace lc {

// A push button whose mouse press, once begun, ends in a click when the button
// is released over it, whatever happens to the keyboard focus meanwhile. The
// window system may move the active window between a press and its release (an
// activation asked for earlier arriving late, a window manager's choice); a
// plain push button cancels the press then, and the click would be lost.
class FormButton : public QPushButton {
public:
    FormButton(const QString& caption, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool mouseHeld_ = false; // a left press began on this button and is not released
};

} // namespace lc
