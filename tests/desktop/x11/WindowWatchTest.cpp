// The watch for windows other clients destroy: it must never call back for an
// object that has gone, even when that object's window was never forgotten.
#include "desktop/WindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Last: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

namespace lc {
namespace {

// Destroys the X window from a connection of its own, as another client does.
void destroyFromOutside(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XDestroyWindow(d, window);
    XSync(d, False);
    XCloseDisplay(d);
}

// Runs the event loop until done() or 3 s.
void processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

struct WatchCase {
    const char* name;
    bool contextGone; // the object watching is deleted before the window goes
};

class WindowWatch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WindowWatch, CallsBackOnlyWhileItsObjectLives) {
    QWindow window;
    window.create();
    const unsigned long id = window.winId();
    bool called = false;
    auto context = std::make_unique<QObject>();
    WindowSystem::watchDestroyed(&window, context.get(), [&called] { called = true; });
    if (GetParam().contextGone)
        context.reset();
    ASSERT_NO_FATAL_FAILURE(destroyFromOutside(id));
    processEventsUntil([&] { return called; });
    EXPECT_EQ(called, !GetParam().contextGone);
    WindowSystem::forgetWindow(context.get());
}

INSTANTIATE_TEST_SUITE_P(Objects, WindowWatch,
                         ::testing::Values(WatchCase{"Living", false}, WatchCase{"Gone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lc
