#include "ToolkitMessages.h"

#include "core/MessageText.h"
#include "desktop/DisplayName.h"
#include "desktop/LostDisplay.h"
#include "desktop/ProgramExit.h"
#include "desktop/ProgramState.h"
#include "desktop/ResourceLimits.h"
#include "desktop/Translations.h"

#include <cstdlib>

namespace lc {

namespace {
// A warning passed on while the program runs waits this long for room on
// stderr at most: a pipe that nobody reads must not hold the program up.
constexpr std::chrono::milliseconds PassedWait(100);
// How much of a toolkit message passed on is shown: a line, never a flood.
constexpr std::size_t MessageShown = 300;

// Written here rather than by the toolkit's own handler, which would wait on
// a full pipe without end; escaped as names are: the toolkit puts names from
// the environment (a runtime folder's, a display's) in its messages byte for
// byte.
void pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    printLine(QString::fromStdString(escapedForMessage(
                  qFormatLogMessage(type, context, text).toUtf8().toStdString(), MessageShown)),
              PassedWait);
}

// Notes about the session's runtime folder (not set, wrong permissions,
// another user's, not made): the toolkit makes do without it, and the
// folder's name in them comes from the environment. Never shown: a line of
// the program's is always the only one.
bool sessionNote(const QString& text) {
    return text.startsWith(QLatin1String("QStandardPaths: "));
}

// A failed platform start ends in a fatal message that says only that no
// platform could start; the first message held before it says why.
QString reasonOfFatal(const QString& fatal) {
    const std::vector<HeldMessage>& held = programState().held;
    return held.empty() ? fatal : held.front().text;
}

// What the toolkit says when a window's picture cannot be made in shared
// memory (it then makes it in its own, or a server that went away is ours to
// report) or at all (every paint into it fails, which the window reports
// once as a run-time error of its own).
bool paintingFailed(const QString& text) {
    return text.startsWith(QLatin1String("QPainter::")) ||
           text.startsWith(QLatin1String("QWidget::paintEngine: Should no longer be called")) ||
           text.startsWith(QLatin1String("failed to mmap segment from X server")) ||
           text.startsWith(QLatin1String("xcb_shm_")) ||
           text.startsWith(QLatin1String("QXcbBackingStore: shm")) ||
           text.startsWith(QLatin1String("QImage: out of memory"));
}

// The toolkit ends the process with status 1 when its X or Wayland connection
// breaks (from its event thread, for Wayland); it warns first, which is where
// the loss is turned into ours. A failed platform start is fatal to the
// toolkit, which would abort.
void watch(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (sessionNote(text))
        return;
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
        if (broke || compositorGone)
            endOnFailedStart(text);
        if (type == QtFatalMsg)
            endOnFailedStart(reasonOfFatal(text));
        state.held.push_back(
            {type, context.file, context.function, context.category, context.line, text});
        return;
    }
    if (text.startsWith(QLatin1String("failed to mmap segment from X server")) ||
        text.startsWith(QLatin1String("QImage: out of memory")) ||
        text.startsWith(QLatin1String("QXcbBackingStore: shm")))
        state.pictureMemoryRefused = true;
    if (paintingFailed(text))
        return;
    if (broke)
        endOnLostDisplay(DisplayKind::X11, x11DisplayName());
    if (compositorGone)
        endOnLostDisplay(DisplayKind::Wayland, waylandDisplayName());
    pass(type, context, text);
}
} // namespace

void watchToolkitMessages() {
    programState().platformStarting = true;
    qInstallMessageHandler(watch);
}

void platformStarted() {
    ProgramState& state = programState();
    state.platformStarting = false;
    state.held.clear();
}

void endOnFailedStart() {
    const std::string& platform = programState().platform;
    if (platform == "xcb")
        printLine(
            translated("Messages", "linecircle: the X display %1 failed while the program started")
                .arg(x11DisplayName()));
    else
        printLine(translated("Messages", "linecircle: the platform %1 could not start")
                      .arg(QString::fromStdString(quotedForMessage(platform))));
    std::_Exit(ExitNoDisplay);
}

void endOnFailedStart(const QString& reason) {
    const std::string& platform = programState().platform;
    const QString shown = QString::fromStdString(quotedForMessage(reason.toUtf8().toStdString()));
    if (platform == "xcb")
        printLine(translated("Messages",
                             "linecircle: the X display %1 failed while the program started: %2")
                      .arg(x11DisplayName(), shown));
    else
        printLine(translated("Messages", "linecircle: the platform %1 could not start: %2")
                      .arg(QString::fromStdString(quotedForMessage(platform)), shown));
    std::_Exit(ExitNoDisplay);
}

} // namespace lc
