#include "ResourceLimits.h"

#include "core/OpenFileLimit.h"
#include "desktop/ProgramExit.h"
#include "desktop/ProgramState.h"
#include "desktop/Translations.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace lc {

namespace {
// The descriptors the program has open at most (sockets to the display and
// the accessibility bus, event descriptors, fonts), with room to spare.
constexpr long FilesNeeded = 24;

// The limit on the address space, where one is set: what the user can raise.
QString addressSpaceNote() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return {};
    return translated("Messages", " (the address space is limited to %1 KiB: ulimit -v)")
        .arg(qulonglong(limit.rlim_cur / 1024));
}

[[noreturn]] void onTerminate() {
    bool outOfMemory = false;
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (...) {
        }
    }
    if (!outOfMemory)
        std::abort();
    const ProgramState& state = programState();
    if (state.runtimeErrorReported)
        std::_Exit(ExitRuntimeError);
    printLine(QStringLiteral("linecircle: %1%2")
                  .arg(QString::fromLocal8Bit(std::strerror(ENOMEM)), addressSpaceNote()));
    if (state.platformStarting)
        std::_Exit(ExitNoDisplay);
    std::_Exit(ExitRuntimeError);
}

void sayNoThread(const QString& reason) {
    printLine(translated("Messages", "linecircle: cannot start a thread: %1%2")
                  .arg(reason, addressSpaceNote()));
}
} // namespace

bool enoughOpenFiles() {
    const std::optional<long> limit = openFileLimitBelow(FilesNeeded);
    if (!limit)
        return true;
    printLine(translated("Messages", "linecircle: %1: the limit of open files (ulimit -n) is %2, "
                                     "the program needs %3")
                  .arg(QString::fromLocal8Bit(std::strerror(EMFILE)))
                  .arg(*limit)
                  .arg(FilesNeeded));
    return false;
}

bool threadsCanStart() {
    // A thread of the default stack size, as the toolkit's and the display
    // probe's are: where this one cannot start, neither can theirs.
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error& e) {
        sayNoThread(QString::fromLocal8Bit(std::strerror(e.code().value())));
        return false;
    }
}

void installOutOfMemoryEnd() {
    std::set_terminate(onTerminate);
}

void endOnRefusedThread(const QString& toolkitText) {
    // A message box that cannot start its thread under a memory limit does not
    // make a reported run-time error a failed start: the error's line is out,
    // and its status stands.
    if (programState().runtimeErrorReported)
        std::_Exit(ExitRuntimeError);
    // The toolkit's text ends with the system's reason in brackets; taken
    // only if it is plain text.
    const qsizetype open = toolkitText.lastIndexOf(QLatin1Char('('));
    const qsizetype close = toolkitText.lastIndexOf(QLatin1Char(')'));
    QString reason =
        open >= 0 && close > open ? toolkitText.mid(open + 1, close - open - 1) : QString();
    const bool plain = !reason.isEmpty() && std::all_of(reason.begin(), reason.end(), [](QChar c) {
        return c.isPrint() && c.unicode() < 0x7F;
    });
    sayNoThread(plain ? reason : QString::fromLocal8Bit(std::strerror(EAGAIN)));
    std::_Exit(ExitNoDisplay);
}

} // namespace lc
