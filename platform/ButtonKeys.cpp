#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace lc {

namespace {
// Unmodified Return, or Enter on the keypad; held-down repeats press nothing.
bool pressesButton(const QKeyEvent& e) {
    if (e.isAutoRepeat())
        return false;
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier && (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter);
}
} // namespace

ButtonKeys::ButtonKeys(QAbstractButton* button) : QObject(button), button_(button) {}

void ButtonKeys::install(QAbstractButton* button) {
    button->installEventFilter(new ButtonKeys(button));
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != button_)
        return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    // The button's Click runs from here, as the toolkit runs it for Space.
    if (event->type() == QEvent::KeyPress && pressesButton(key))
        button_->click();
    return true;
}

} // namespace lc
