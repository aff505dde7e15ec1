// Test main for the real-window suites: starts its own X server, then runs the
// tests against it with Qt on xcb (at a scale factor, if the suite is built with one).
#include "tests/desktop/support/XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    return lc::test::RunTestsOnPrivateServer(argc, argv, [&] {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // As a launcher that follows the desktop entry's StartupNotify starts
        // the program (RealWindow.TheLaunchersStartupIdIsTakenByTheToolkit).
        setenv("DESKTOP_STARTUP_ID", "linecircle-x11-tests_TIME0", 1);
#ifdef LC_X11_SCALE_FACTOR
        setenv("QT_SCALE_FACTOR", LC_X11_SCALE_FACTOR, 1);
#endif
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    });
}
