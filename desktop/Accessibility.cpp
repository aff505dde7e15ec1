#include "Accessibility.h"

#include "desktop/FormButton.h"
#include "desktop/FormWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

namespace lc {

namespace {
// A plain top-level widget is a "client" (AT-SPI's "filler") to the
// toolkit; ours are application windows, which readers announce as frames.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}
};

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(FormButton* b) : QAccessibleWidget(b, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // Posted, not run here: the reader's request returns at once, and the
    // click waits its turn behind a running routine like one from the mouse
    // (the toolkit's own press would click only after a delay of its own,
    // overtaken by clicks made meanwhile).
    void doAction(const QString& name) override {
        if (name != pressAction())
            return QAccessibleWidget::doAction(name);
        QMetaObject::invokeMethod(
            button(),
            [b = QPointer<FormButton>(button())] {
                if (b)
                    b->click();
            },
            Qt::QueuedConnection);
    }

private:
    FormButton* button() const { return static_cast<FormButton*>(widget()); }
};

// Our classes have no meta-objects of their own: the toolkit asks by the
// class names of their bases, so the objects themselves are looked at. An
// object asked about while its base is still being built is not ours yet, and
// the toolkit keeps the answer: FormButton sets nothing until it is one.
QAccessibleInterface* factory(const QString&, QObject* object) {
    if (auto* w = dynamic_cast<FormWindow*>(object))
        return new WindowAccessible(w);
    if (auto* b = dynamic_cast<FormButton*>(object))
        return new ButtonAccessible(b);
    return nullptr;
}
} // namespace

void installAccessibility() {
    static const bool installed = (QAccessible::installFactory(factory), true);
    (void)installed;
}

} // namespace lc
