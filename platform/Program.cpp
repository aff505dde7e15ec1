#include "Program.h"

#include "platform/ProjectDescription.h"
#include "platform/QtBackend.h"
#include "platform/Runtime.h"
#include "platform/X11DisplayProbe.h"
#include "surface/TwipMapping.h"

#include <QApplication>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lc {

namespace {
// How long a display may take to answer a connection at start.
constexpr std::chrono::seconds SetupBound(5);

std::string& displayInUse() {
    static std::string name;
    return name;
}

// An option's name as the toolkit reads it: "--name" counts as "-name".
bool isOption(const char* arg, const char* name) {
    if (arg[0] == '-' && arg[1] == '-')
        ++arg;
    return std::strcmp(arg, name) == 0;
}

// The value of the last "-name VALUE" on the command line; an option without
// a value is ignored, as the toolkit ignores it.
std::optional<std::string> optionValue(int argc, char** argv, const char* name) {
    std::optional<std::string> value;
    for (int i = 1; i + 1 < argc; ++i)
        if (isOption(argv[i], name))
            value = argv[++i];
    return value;
}

// The platform the toolkit will load first, lower-cased as it compares names;
// nullopt when the user chose none.
std::optional<std::string> chosenPlatform(int argc, char** argv) {
    std::optional<std::string> list = optionValue(argc, argv, "-platform");
    if (!list && !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        list = qgetenv("QT_QPA_PLATFORM").toStdString();
    if (!list)
        return std::nullopt;
    // "name:arguments;fallback;..."
    std::string first = list->substr(0, list->find_first_of(";:"));
    for (char& ch : first)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return first;
}

const char* displayName() {
    const std::string& name = displayInUse();
    return name.empty() ? "(DISPLAY is not set)" : name.c_str();
}

QtMessageHandler toolkitHandler = nullptr;
void pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (toolkitHandler)
        toolkitHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// While the toolkit starts its platform, its messages are held: when the start
// fails (a server that goes away between our probe and the toolkit's own
// connection, a platform that cannot load) they are dropped for our one line.
bool platformStarting = false;
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};
std::vector<HeldMessage>& held() {
    static std::vector<HeldMessage> messages;
    return messages;
}

std::string& platformInUse() {
    static std::string name;
    return name;
}

[[noreturn]] void endOnFailedStart() {
    if (platformInUse() == "xcb")
        std::fprintf(stderr, "linecircle: the X display %s failed while the program started\n",
                     displayName());
    else
        std::fprintf(stderr, "linecircle: the platform \"%s\" could not start\n",
                     platformInUse().c_str());
    std::fflush(stderr);
    std::_Exit(ExitNoDisplay);
}

// The toolkit ends the process with status 1 when its X connection breaks;
// it warns first, which is where the loss is turned into ours. A failed
// platform start is fatal to the toolkit, which would abort.
void watchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool broke =
        type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"));
    if (platformStarting) {
        if (broke || type == QtFatalMsg)
            endOnFailedStart();
        held().push_back(
            {type, context.file, context.function, context.category, context.line, text});
        return;
    }
    if (broke)
        EndOnLostDisplay();
    pass(type, context, text);
}

void releaseHeldMessages() {
    platformStarting = false;
    for (const HeldMessage& m : held())
        pass(m.type,
             QMessageLogContext(m.file.constData(), m.line, m.function.constData(),
                                m.category.constData()),
             m.text);
    held().clear();
}
// A screen scaled so far that the toolkit could not show our windows (its
// painting would fail, or crash): one line instead.
bool screenCanShow(const ProjectDescription& project) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return true;
    const double dpi = screen->logicalDotsPerInchX(), dpr = screen->devicePixelRatio();
    const TwipMapping mapping = TwipMapping::forLogicalDpi(dpi, dpr);
    for (const FormDescription& d : project.forms) {
        const QSizeF device =
            TwipMapping::deviceSize(mapping.logicalSize(d.clientWidth, d.clientHeight), dpr);
        if (TwipMapping::showable(device))
            continue;
        std::fprintf(stderr,
                     "linecircle: the screen's scale (%g dots per inch, device pixel ratio %g) "
                     "makes a window %.0f x %.0f pixels, more than can be shown (%d a side, "
                     "%.0f in all)\n",
                     dpi, dpr, device.width(), device.height(), TwipMapping::MaxDeviceSide,
                     TwipMapping::MaxWindowPixels);
        return false;
    }
    return true;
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
    // A write to a display server that has gone raises SIGPIPE, which would end
    // the program by a signal before the lost connection is noticed and reported.
    std::signal(SIGPIPE, SIG_IGN);
    const std::optional<std::string> platform = chosenPlatform(argc, argv);
    // Wayland's repaint path is far slower for immediate drawing; X11 (XWayland
    // on a Wayland desktop) unless the user chose otherwise.
    if (!platform)
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (!platform || *platform == "xcb") {
        const std::optional<std::string> display = optionValue(argc, argv, "-display");
        displayInUse() = display ? *display : qEnvironmentVariable("DISPLAY").toStdString();
        switch (X11DisplayProbe::probe(display.value_or(""), SetupBound)) {
        case X11DisplayProbe::Result::Usable:
            break;
        case X11DisplayProbe::Result::Unreachable:
            std::fprintf(stderr, "linecircle: cannot connect to the X display %s\n", displayName());
            return ExitNoDisplay;
        case X11DisplayProbe::Result::NoAnswer:
            std::fprintf(stderr, "linecircle: the X display %s does not answer (waited %lld s)\n",
                         displayName(), static_cast<long long>(SetupBound.count()));
            return ExitNoDisplay;
        case X11DisplayProbe::Result::UnsupportedDepth:
            std::fprintf(stderr,
                         "linecircle: the colour depth of the X display %s is not supported "
                         "(true colour of 15 bits or more is needed)\n",
                         displayName());
            return ExitNoDisplay;
        }
        // Xlib ends the process on a broken connection until the toolkit sets
        // its own handler, once its connection is made.
        X11DisplayProbe::onBrokenConnection(endOnFailedStart);
    }
    platformInUse() = platform.value_or("xcb");
    toolkitHandler = qInstallMessageHandler(watchForLostDisplay);
    platformStarting = true;
    QApplication app(argc, argv);
    if (!screenCanShow(project))
        return ExitNoDisplay;
    releaseHeldMessages();
    QGuiApplication::setDesktopFileName(QStringLiteral("linecircle")); // data/linecircle.desktop
    QtBackend backend;
    Runtime runtime(project, backend, failAt);
    if (!runtime.startUp())
        return ExitRuntimeError;
    return app.exec();
}

} // namespace lc
