#include "Waiting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace lc::test {

QWidget* topLevelWindow(const char* title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QLatin1String(title))
            return w;
    return nullptr;
}

bool waitUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition())
            return true;
    }
    return condition();
}

} // namespace lc::test
