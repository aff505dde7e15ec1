// Times one of our figures in a real window, from the click until the program
// is idle again with everything on the server. Prints seconds.
// Usage: linecircle-figure-timer sweep|ball
#include "app/Project.h"
#include "platform/QtBackend.h"
#include "platform/Runtime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
QWidget* topLevel(const char* title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QLatin1String(title))
            return w;
    return nullptr;
}

void drain(int ms) {
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

void roundTrip() {
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* c = x11->connection();
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}
} // namespace

int main(int argc, char** argv) {
    const char* figure = argc > 1 ? argv[1] : "";
    const char* button = std::strcmp(figure, "sweep") == 0  ? "Command3"
                         : std::strcmp(figure, "ball") == 0 ? "Command4"
                                                            : nullptr;
    if (!button) {
        std::fprintf(stderr, "usage: linecircle-figure-timer sweep|ball\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    lc::QtBackend backend;
    lc::Runtime runtime(lc::Project(), backend);
    if (!runtime.startUp())
        return 1;
    QWidget* form1 = topLevel("Form1");
    drain(300);
    if (!form1 || !form1->windowHandle()->isExposed()) {
        std::fprintf(stderr, "linecircle-figure-timer: Form1 is not on the screen\n");
        return 1;
    }
    auto* target = form1->findChild<QPushButton*>(QString::fromLatin1(button));
    const auto t0 = std::chrono::steady_clock::now();
    target->click();
    QCoreApplication::processEvents();
    roundTrip();
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%.6f\n", std::chrono::duration<double>(t1 - t0).count());
    return 0;
}
