// linecircle-trace: runs the program's windows without a display and prints
// every event and call into a window. See --help.
#include "app/Project.h"
#include "core/StandardDescriptors.h"
#include "tools/TraceOptions.h"
#include "tools/TraceRun.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

LC_OPEN_STANDARD_DESCRIPTORS_FIRST

namespace {
// Qt's notes about the session (no runtime directory and the like) say nothing
// about the run; stderr carries only the tool's own messages and Qt's failures.
void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "linecircle-trace: " << message.toStdString() << '\n';
}
} // namespace

int main(int argc, char** argv) {
    using namespace lc::trace;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    ParsedArguments parsed = parseArguments(args, lc::Project());
    if (parsed.outcome == ParsedArguments::Outcome::Run)
        if (const auto error = pictureSizeError(parsed.options)) {
            parsed.outcome = ParsedArguments::Outcome::Error;
            parsed.error = *error;
        }
    // Every outcome but a bad argument writes to stdout: none of it could be read.
    if (lc::closedAtStart(1) && parsed.outcome != ParsedArguments::Outcome::Error)
        return reportClosedOutput(std::cerr);
    switch (parsed.outcome) {
    case ParsedArguments::Outcome::Help:
        return writeOut(std::cout, std::cerr, helpText(lc::Project()));
    case ParsedArguments::Outcome::Version:
        return writeOut(std::cout, std::cerr, versionLine() + '\n');
    case ParsedArguments::Outcome::Error:
        std::cerr << "linecircle-trace: " << parsed.error << "; usage: " << usageLine(lc::Project())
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
    return runTrace(parsed.options, std::cout, std::cerr);
}
