/*
 * Runs the program's runtime inside the test process. SetUp waits until Form1 is exposed, tests
 * then grab its picture, and TearDown closes the windows.
 */
#include "RunningForms.h"

#include "tests/desktop/support/ScreenGrab.h"
#include "tests/desktop/support/Waiting.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace lc::test {

void ProbingBackend::onCall(const Call& call) {
    // A std::function left unset throws when called, so a test may leave the probe empty.
    if (probe)
        probe(call);
}

void RunningForms::SetUp() {
    ASSERT_TRUE(runtime.startUp());
    form1 = topLevelWindow("Form1");
    ASSERT_NE(form1, nullptr);
    ASSERT_TRUE(waitUntil([&] { return form1->windowHandle()->isExposed(); }));
    // Let the first exposes settle before drawing.
    waitUntil([] { return false; }, 200);
}

void RunningForms::TearDown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
}

QImage RunningForms::shot() const {
    return grabWindow(form1->winId());
}

} // namespace lc::test
