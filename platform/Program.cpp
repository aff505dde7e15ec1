#include "Program.h"

#include "platform/QtBackend.h"
#include "platform/Runtime.h"

#include <QApplication>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lc {

namespace {
bool platformChosen(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

bool usesXcb(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return std::strncmp(argv[i + 1], "xcb", 3) == 0;
    return qgetenv("QT_QPA_PLATFORM").startsWith("xcb");
}

// Qt aborts when its platform cannot start; say it plainly instead.
bool displayReachable() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

const char* displayName() {
    const char* display = std::getenv("DISPLAY");
    return display && *display ? display : "(DISPLAY is not set)";
}
} // namespace

void EndOnLostDisplay() {
    std::fprintf(stderr, "linecircle: lost the connection to the X display %s\n", displayName());
    std::fflush(stderr);
    // No unwinding and no destructors: the toolkit's would talk to the dead server.
    std::_Exit(ExitLostDisplay);
}

int RunProgram(int argc, char** argv, const ProjectDescription& project,
               std::optional<std::uint64_t> failAt) {
    // Wayland's repaint path is far slower for immediate drawing; X11 (XWayland
    // on a Wayland desktop) unless the user chose otherwise.
    if (!platformChosen(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (usesXcb(argc, argv) && !displayReachable()) {
        std::fprintf(stderr, "linecircle: cannot connect to the X display %s\n", displayName());
        return ExitNoDisplay;
    }
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("linecircle")); // data/linecircle.desktop
    QtBackend backend(failAt);
    Runtime runtime(project, backend);
    if (!runtime.startUp())
        return ExitRuntimeError;
    return app.exec();
}

} // namespace lc
