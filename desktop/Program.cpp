#include "Program.h"

#include "desktop/CommandLine.h"
#include "desktop/DesktopBackend.h"
#include "desktop/PlatformNotice.h"
#include "desktop/ProgramState.h"
#include "desktop/ScreenScale.h"
#include "desktop/ToolkitMessages.h"
#include "desktop/Translations.h"
#include "desktop/WindowSystem.h"
#include "runtime/ProjectDescription.h"
#include "runtime/Runtime.h"

#include <QApplication>

#include <csignal>

namespace lc {

namespace {
// How long a display may take to answer a connection at start.
constexpr std::chrono::seconds SetupBound(5);
} // namespace

ProgramState& programState() {
    static ProgramState state;
    return state;
}

int runProgram(int argc, char** argv, const ProjectDescription& project,
               std::optional<std::uint64_t> failAt) {
    // A write to a display server that has gone raises SIGPIPE, which would end
    // the program by a signal before the lost connection is noticed and reported.
    std::signal(SIGPIPE, SIG_IGN);
    if (!scaleFactorUsable())
        return ExitNoDisplay;
    const std::optional<std::string> platform = chosenPlatform(argc, argv);
    // Wayland's repaint path is far slower for immediate drawing; X11 (XWayland
    // on a Wayland desktop) unless the user chose otherwise.
    if (!platform)
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (!platform || *platform == "xcb") {
        if (const std::optional<int> failed =
                WindowSystem::checkX11Display(optionValue(argc, argv, "-display"), SetupBound))
            return *failed;
        // Xlib ends the process on a broken connection until the toolkit sets
        // its own handler, once its connection is made.
        WindowSystem::onBrokenX11Connection(endOnFailedStart);
    }
    programState().platform = platform.value_or("xcb");
    watchToolkitMessages();
    QApplication app(argc, argv);
    if (!screenCanShow(project))
        return ExitNoDisplay;
    releaseHeldMessages();
    installTranslations();
    noteUnseenPlatform();
    QGuiApplication::setDesktopFileName(QStringLiteral("linecircle")); // data/linecircle.desktop
    DesktopBackend backend;
    Runtime runtime(project, backend, failAt);
    if (!runtime.startUp())
        return ExitRuntimeError;
    return app.exec();
}

} // namespace lc
