#include "FormButton.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace lc {

FormButton::FormButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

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

} // namespace lc
