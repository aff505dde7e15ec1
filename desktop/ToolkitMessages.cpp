#include "ToolkitMessages.h"

#include "core/BoundedWrite.h"
#include "core/MessageText.h"
#include "desktop/LostCompositor.h"
#include "desktop/ProgramExit.h"
#include "desktop/ProgramState.h"
#include "desktop/ResourceLimits.h"
#include "desktop/Translations.h"
#include "desktop/WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace lc {

namespace {
// A warning passed on while the program runs waits this long for room on
// stderr at most: a pipe that nobody reads must not hold the program up.
constexpr std::chrono::milliseconds PassedWait(100);

// Written here rather than by the toolkit's own handler, which would wait on
// a full pipe without end.
void pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    writeBounded(STDERR_FILENO,
                 qFormatLogMessage(type, context, text).toLocal8Bit().toStdString() + '\n',
                 PassedWait);
}

// The toolkit ends the process with status 1 when its X or Wayland connection
// breaks (from its event thread, for Wayland); it warns first, which is where
// the loss is turned into ours. A failed platform start is fatal to the
// toolkit, which would abort.
void watch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    ProgramState& state = programState();
    const bool broke =
        type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"));
    const bool compositorGone =
        type == QtWarningMsg && text.startsWith(QLatin1String("The Wayland connection "));
    // The toolkit's threads read the display's events and the accessibility
    // bus; without one it waits for ever.
    if (text.startsWith(QLatin1String("QThread::start: ")))
        endOnRefusedThread(text);
    if (state.platformStarting) {
        if (broke || compositorGone || type == QtFatalMsg)
            endOnFailedStart();
        state.held.push_back(
            {type, context.file, context.function, context.category, context.line, text});
        return;
    }
    if (broke)
        WindowSystem::endOnLostX11Display();
    if (compositorGone)
        endOnLostCompositor();
    pass(type, context, text);
}
} // namespace

void watchToolkitMessages() {
    programState().platformStarting = true;
    qInstallMessageHandler(watch);
}

void releaseHeldMessages() {
    ProgramState& state = programState();
    state.platformStarting = false;
    for (const HeldMessage& m : state.held)
        pass(m.type,
             QMessageLogContext(m.file.constData(), m.line, m.function.constData(),
                                m.category.constData()),
             m.text);
    state.held.clear();
}

void endOnFailedStart() {
    const std::string& platform = programState().platform;
    if (platform == "xcb")
        printLine(
            translated("Messages", "linecircle: the X display %1 failed while the program started")
                .arg(QString::fromLocal8Bit(WindowSystem::x11DisplayName())));
    else
        printLine(translated("Messages", "linecircle: the platform %1 could not start")
                      .arg(QString::fromStdString(quotedForMessage(platform))));
    std::fflush(stderr);
    std::_Exit(ExitNoDisplay);
}

} // namespace lc
