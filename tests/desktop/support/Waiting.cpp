/*
 * Finds windows by title and waits for conditions, with or without handling Qt events. Both waits
 * look once more after the time is up, so a zero bound still gives one look and a change during
 * the last pause counts.
 */
#include "Waiting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <thread>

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
        // Events come before the look, so the condition sees their effects; the 20 ms cap lets the
        // deadline be checked even under a steady flow of events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition())
            return true;
    }
    return condition();
}

bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound,
               std::chrono::milliseconds every) {
    for (const auto until = std::chrono::steady_clock::now() + bound;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(every))
        if (condition())
            return true;
    return condition();
}

} // namespace lc::test
