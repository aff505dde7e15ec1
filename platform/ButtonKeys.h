#pragma once

#include <QObject>

class QAbstractButton;

namespace lc {

// Return and keypad Enter press a focused push button, as Space does: what
// users expect of a focused button outside a dialog, where the toolkit leaves
// these keys to the default button.
class ButtonKeys : public QObject {
public:
    // Watches the button's key presses; owned by the button.
    static void install(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ButtonKeys(QAbstractButton* button);

    QAbstractButton* button_;
};

} // namespace lc
