#pragma once

#include <QPushButton>

namespace lc {

// A window's push button. Its mouse press, once begun, ends in a click when the
// button is released over it, whatever happens to the keyboard focus meanwhile:
// the window system may move the active window between a press and its release
// (an activation asked for earlier arriving late, a window manager's choice),
// and a plain push button cancels the press then, so the click would be lost.
// Return and keypad Enter press it when focused, as Space does: what users
// expect of a focused button outside a dialog, where the toolkit leaves these
// keys to the default button.
class FormButton : public QPushButton {
public:
    FormButton(const QString& caption, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool mouseHeld_ = false; // a left press began on this button and is not released
};

} // namespace lc
