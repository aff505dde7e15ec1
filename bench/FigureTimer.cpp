// Times one of our figures in a real window, from the click until the program
// is idle again with everything on the server. Prints seconds; for the ball
// also the seconds of its 1000 waits alone, by the very same routine in this
// process (run before and after the ball, averaged, so that a drift in the
// processor's speed falls on both alike).
// sweep-circles: Form1's sweep clear, then Form2's circles (for memory).
// Usage: linecircle-figure-timer sweep|ball|sweep-circles [TIMES] [--hold SECONDS]
// LINECIRCLE_BENCH_REPAINT=1: figures through the toolkit's repaint, as the
// program drew on Wayland before it had a presenter of its own there.
// TIMES runs the figure that many times over (for a profiler), printing each.
// --hold SECONDS: after the figures, the event loop runs on that long, the
// windows shown, so that the program's memory can be read from outside.
#include "app/Form1.h"
#include "app/Project.h"
#include "desktop/DesktopBackend.h"
#include "desktop/WindowSystem.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
using Clock = std::chrono::steady_clock;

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

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The ball's 1000 waits of 500000 steps, through Form1's own Pause.
double waits(lc::Form1& form1) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 1000; ++i) {
        std::int32_t count = 500000;
        if (form1.Pause(count) != lc::Status::Ok)
            std::exit(1);
    }
    return seconds(Clock::now() - t0);
}
} // namespace

int main(int argc, char** argv) {
    const char* figure = argc > 1 ? argv[1] : "";
    const bool ball = std::strcmp(figure, "ball") == 0;
    const bool circles = std::strcmp(figure, "sweep-circles") == 0;
    if (!ball && !circles && std::strcmp(figure, "sweep") != 0) {
        std::fprintf(stderr, "usage: linecircle-figure-timer sweep|ball|sweep-circles [TIMES] "
                             "[--hold SECONDS]\n");
        return 2;
    }
    int times = 1, holdMs = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc)
            holdMs = int(std::atof(argv[++i]) * 1000);
        else
            times = std::max(1, std::atoi(argv[i]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIntValue("LINECIRCLE_BENCH_REPAINT") == 1)
        lc::WindowSystem::preferRepaint();
    QApplication app(argc, argv);
    lc::DesktopBackend backend;
    lc::Runtime runtime(lc::Project(), backend);
    if (!runtime.startUp())
        return 1;
    QWidget* form1 = topLevel("Form1");
    QWidget* form2 = topLevel("Form2");
    drain(300);
    if (!form1 || !form1->windowHandle()->isExposed()) {
        std::fprintf(stderr, "linecircle-figure-timer: Form1 is not on the screen\n");
        return 1;
    }
    auto& form1Object = static_cast<lc::Form1&>(runtime.formObject("Form1"));
    const double waitsBefore = ball ? waits(form1Object) : 0;
    auto* target =
        form1->findChild<QPushButton*>(QString::fromLatin1(ball ? "Command4" : "Command3"));
    auto* then =
        circles && form2 ? form2->findChild<QPushButton*>(QStringLiteral("Command2")) : nullptr;
    if (circles && !then) {
        std::fprintf(stderr, "linecircle-figure-timer: Form2's circles are not there\n");
        return 1;
    }
    for (int i = 0; i < times; ++i) {
        const auto t0 = Clock::now();
        target->click();
        QCoreApplication::processEvents();
        if (then) {
            then->click();
            QCoreApplication::processEvents();
        }
        roundTrip();
        const double took = seconds(Clock::now() - t0);
        if (ball)
            std::printf("%.6f %.6f\n", took, (waitsBefore + waits(form1Object)) / 2);
        else
            std::printf("%.6f\n", took);
        std::fflush(stdout);
    }
    if (holdMs > 0) {
        QTimer::singleShot(holdMs, &app, &QCoreApplication::quit);
        app.exec();
    }
    // No teardown: the figures are measured, and the toolkit's ending is not.
    std::_Exit(0);
}
