#include "FormButton.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace lc {

namespace {
bool isReturnOrEnter(const QKeyEvent& e) {
    return e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter;
}

// Unmodified Return, or Enter on the keypad; held-down repeats press nothing.
bool pressesButton(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    return !e.isAutoRepeat() && mods == Qt::NoModifier;
}
} // namespace

// The caption and the parent are given only once this is a FormButton: with an
// assistive technology listening, either makes the toolkit look up the
// button's accessible interface at once and keep it, and while the base is
// being built the program's factory cannot tell it from a plain push button,
// so the toolkit's own would answer for good (its Press clicks after a delay
// that each further press restarts: presses in quick succession were one).
FormButton::FormButton(const QString& caption, QWidget* parent) {
    setText(caption);
    setParent(parent);
}

void FormButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown())
        mouseHeld_ = true;
}

void FormButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        mouseHeld_ = false;
    QPushButton::mouseReleaseEvent(event);
}

void FormButton::focusOutEvent(QFocusEvent* event) {
    // The button's own handler would release it; the press stays down and the
    // release decides, as it does when the focus stays put.
    if (mouseHeld_ && isDown()) {
        // Past the button's handlers on purpose: they are what cancels the press.
        QWidget::focusOutEvent(event); // NOLINT(bugprone-parent-virtual-call)
        return;
    }
    QPushButton::focusOutEvent(event);
}

// The button's Click runs from here, as the toolkit runs it for Space; these
// keys go no further, pressing or not.
void FormButton::keyPressEvent(QKeyEvent* event) {
    if (!isReturnOrEnter(*event))
        return QPushButton::keyPressEvent(event);
    if (pressesButton(*event))
        click();
}

void FormButton::keyReleaseEvent(QKeyEvent* event) {
    if (!isReturnOrEnter(*event))
        QPushButton::keyReleaseEvent(event);
}

} // namespace lc
