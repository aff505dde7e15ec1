#include "Program.h"

#include "desktop/CommandLine.h"
#include "desktop/DesktopBackend.h"
#include "desktop/PlatformNotice.h"
#include "desktop/ProgramState.h"
#include "desktop/ResourceLimits.h"
#include "desktop/ScreenScale.h"
#include "desktop/ToolkitMessages.h"
#include "desktop/Translations.h"
#include "desktop/WindowSystem.h"
#include "runtime/ProjectDescription.h"
#include "runtime/Runtime.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

namespace lc {

namespace {
// How long a display may take to answer a connection at start.
constexpr std::chrono::seconds SetupBound(5);
} // namespace

ProgramState& programState() {
    static ProgramState state;
    return state;
}

int runProgram(int argc, char** argv, const ProjectDescription& project) {
    return runOnDesktop(argc, argv, project, [](const ProjectDescription& p, Backend& backend) {
        return std::make_unique<Runtime>(p, backend);
    });
}

int runOnDesktop(int argc, char** argv, const ProjectDescription& project,
                 const MakeRuntime& makeRuntime) {
    // A write to a display server that has gone raises SIGPIPE, which would end
    // the program by a signal before the lost connection is noticed and reported.
    std::signal(SIGPIPE, SIG_IGN);
    if (!enoughOpenFiles() || !threadsCanStart())
        return ExitNoDisplay;
    installOutOfMemoryEnd();
    if (!scaleFactorUsable())
        return ExitNoDisplay;
    std::optional<std::string> platform = chosenPlatform(argc, argv);
    // With no choice made, the session's display: X11 where there is one (the
    // toolkit's own order, XWayland on most Wayland desktops), else Wayland.
    if (!platform) {
        const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                         optionValue(argc, argv, "-display").has_value();
        if (!x11 && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            printLine(translated("Messages", "linecircle: no display to start on: neither DISPLAY "
                                             "(X11) nor WAYLAND_DISPLAY (Wayland) is set"));
            return ExitNoDisplay;
        }
        platform = x11 ? "xcb" : "wayland";
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    }
    if (*platform == "xcb") {
        if (const std::optional<int> failed =
                WindowSystem::checkX11Display(optionValue(argc, argv, "-display"), SetupBound))
            return *failed;
        // Xlib ends the process on a broken connection until the toolkit sets
        // its own handler, once its connection is made.
        WindowSystem::onBrokenX11Connection(endOnFailedStart);
    }
    if (platform->starts_with("wayland"))
        if (const std::optional<int> failed = WindowSystem::checkWaylandDisplay())
            return *failed;
    programState().platform = *platform;
    watchToolkitMessages();
    QApplication app(argc, argv);
    if (!screenCanShow(project))
        return ExitNoDisplay;
    platformStarted();
    installTranslations();
    noteUnseenPlatform();
    QGuiApplication::setDesktopFileName(QStringLiteral("linecircle")); // data/linecircle.desktop
    DesktopBackend backend;
    const std::unique_ptr<Runtime> runtime = makeRuntime(project, backend);
    if (!runtime->startUp())
        return ExitRuntimeError;
    return app.exec();
}

} // namespace lc
