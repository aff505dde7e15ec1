// linecircle-trace: runs the program's windows without a display and prints
// every event and call into a window. See --help.
#include "app/Project.h"
#include "core/MessageText.h"
#include "core/OpenFileLimit.h"
#include "core/StandardDescriptors.h"
#include "tools/BoundedStderr.h"
#include "tools/TraceOptions.h"
#include "tools/TraceRun.h"

#include <QApplication>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

LC_OPEN_STANDARD_DESCRIPTORS_FIRST

namespace {
// The open files the tool needs: the toolkit's platform plugin, fonts, the
// picture's directory, with room to spare (it runs with 5).
constexpr long FilesNeeded = 12;

// stderr, never waited on for long.
std::ostream& errors() {
    static lc::trace::BoundedStderr buffer;
    static std::ostream stream(&buffer);
    stream.setf(std::ios::unitbuf); // as std::cerr: every line out at once
    return stream;
}

// How much of a Qt message is shown: a line, never a flood.
constexpr std::size_t QtMessageShown = 300;

// Qt's notes about the session (no runtime directory and the like, critical
// ones too) say nothing about the run; stderr carries only the tool's own
// messages and Qt's failures, escaped as names are: Qt puts names from the
// environment in them byte for byte.
void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    if (type == QtCriticalMsg || type == QtFatalMsg)
        errors() << "linecircle-trace: "
                 << lc::escapedForMessage(message.toUtf8().toStdString(), QtMessageShown) << '\n'
                 << std::flush;
}
} // namespace

int main(int argc, char** argv) {
    using namespace lc::trace;
    std::ostream& err = errors();
    // A limit on file sizes (ulimit -f) is then a write that fails, reported as
    // a full disk is, rather than an end by a signal with a file left half written.
    std::signal(SIGXFSZ, SIG_IGN);
    if (const auto limit = lc::openFileLimitBelow(FilesNeeded)) {
        err << "linecircle-trace: " << std::generic_category().message(EMFILE)
            << ": the limit of open files (ulimit -n) is " << *limit << ", the tool needs "
            << FilesNeeded << '\n'
            << std::flush;
        return ExitTooFewFiles;
    }
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    ParsedArguments parsed = parseArguments(args, lc::Project());
    if (parsed.outcome == ParsedArguments::Outcome::Run)
        if (const auto error = pictureSizeError(parsed.options)) {
            parsed.outcome = ParsedArguments::Outcome::Error;
            parsed.error = *error;
        }
    // Every outcome but a bad argument writes to stdout: none of it could be read.
    if (lc::closedAtStart(1) && parsed.outcome != ParsedArguments::Outcome::Error)
        return reportClosedOutput(err);
    switch (parsed.outcome) {
    case ParsedArguments::Outcome::Help:
        return writeOut(std::cout, err, helpText(lc::Project()));
    case ParsedArguments::Outcome::Version:
        return writeOut(std::cout, err, versionLine() + '\n');
    case ParsedArguments::Outcome::Error:
        err << "linecircle-trace: " << parsed.error << "; usage: " << usageLine(lc::Project())
            << " (--help for more)\n";
        return ExitBadArguments;
    case ParsedArguments::Outcome::Run:
        break;
    }

    // Never a display: the pictures' buttons are drawn off screen. Qt sees none
    // of the tool's arguments.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(qtMessages);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    return runTrace(parsed.options, std::cout, err);
}
