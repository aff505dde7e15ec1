/*
 * Installs a Qt message handler that works in two phases, switched by platformStarting in the
 * shared ProgramState. From watchToolkitMessages, called before QApplication is built, until
 * releaseHeldMessages, messages are queued, and a fatal one or a broken connection ends the
 * process. After that a broken connection still ends it, with the lost-display status, and other
 * messages go to the handler that was replaced.
 */
#include "ToolkitMessages.h"

#include "core/MessageText.h"
#include "desktop/LostCompositor.h"
#include "desktop/ProgramExit.h"
#include "desktop/ProgramState.h"
#include "desktop/Translations.h"
#include "desktop/WindowSystem.h"

#include <cstdio>
#include <cstdlib>

namespace lc {

namespace {
void pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (programState().toolkitHandler)
        programState().toolkitHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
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
    if (state.platformStarting) {
        // The process has to end inside this call: Qt aborts once a handler returns from a fatal
        // message.
        if (broke || compositorGone || type == QtFatalMsg)
            endOnFailedStart();
        // The context's strings are borrowed pointers, so they are copied into byte arrays to
        // outlast this call.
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
    // Set before the handler goes in, so that the first message it sees is already held.
    programState().platformStarting = true;
    programState().toolkitHandler = qInstallMessageHandler(watch);
}

void releaseHeldMessages() {
    ProgramState& state = programState();
    // Cleared before the loop: a message raised during the replay then goes straight through
    // instead of growing the vector being iterated.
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
    // Runs no destructors or exit handlers, as this can be reached from within QApplication's
    // constructor.
    std::_Exit(ExitNoDisplay);
}

} // namespace lc
