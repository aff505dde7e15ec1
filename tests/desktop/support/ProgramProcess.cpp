/*
 * Starts a program as a child process with a changed environment and its error output in a
 * temporary file, then follows it by polling. The child's end is collected in running(), which the
 * waits call in their loops and which keeps the result in end_. The busy and quiet waits judge
 * progress by the processor time used, so they need no help from the program itself. The
 * destructor ends a child that still runs and removes the file.
 */
#include "ProgramProcess.h"

#include "tests/desktop/support/XvfbServer.h"
#include "tests/support/ProcessTicks.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace lc::test {

namespace {
constexpr auto Poll = std::chrono::milliseconds(10);

// A name with a value replaces or adds that variable; a name with nullopt removes it. Variables
// not named are passed on as they are.
std::vector<std::string>
environmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!changes.contains(name))
            out.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value)
            out.push_back(name + "=" + *value);
    return out;
}

// The pointers lead into the given strings, which must outlive them and stay unchanged. execve
// finds the end of the list by the closing null.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}
} // namespace

ProgramProcess::ProgramProcess(const std::string& path, const std::vector<std::string>& args,
                               const std::map<std::string, std::optional<std::string>>& env) {
    char name[] = "/tmp/linecircle-stderr-XXXXXX";
    const int errFd = mkstemp(name);
    if (errFd < 0)
        return;
    stderrPath_ = name;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = environmentWith(env);
    // The lists are made before the fork because the child of a process with several threads may
    // safely make just a few system calls, and allocating memory is not among them.
    std::vector<char*> argvp = pointers(argv);
    std::vector<char*> envpp = pointers(envp);
    pid_ = fork();
    if (pid_ == 0) {
        const int nullFd = open("/dev/null", O_RDWR);
        dup2(nullFd, STDIN_FILENO);
        dup2(nullFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execve(path.c_str(), argvp.data(), envpp.data());
        // Reached when execve fails. _exit skips the exit handlers and stream buffers copied from
        // the test; 127 is the shell's code for a command not found.
        _exit(127);
    }
    close(errFd);
}

ProgramProcess::~ProgramProcess() {
    if (running()) {
        // SIGTERM first gives the program three seconds to close down by itself. The wait after
        // SIGKILL also collects the child, so that no zombie stays behind.
        kill(pid_, SIGTERM);
        if (!waitForExit(std::chrono::seconds(3))) {
            kill(pid_, SIGKILL);
            waitForExit(std::chrono::seconds(3));
        }
    }
    if (!stderrPath_.empty())
        unlink(stderrPath_.c_str());
}

bool ProgramProcess::running() {
    if (pid_ <= 0 || end_)
        return false;
    int status = 0;
    // A child's status can be collected once, after which its number may be given to another
    // process. end_ therefore keeps the result and stops later calls from asking again.
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        end_ = ProcessEnd{WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : 0,
                          WIFSIGNALED(status) ? WTERMSIG(status) : 0};
        return false;
    }
    return r == 0;
}

std::optional<ProcessEnd> ProgramProcess::waitForExit(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(Poll);
    // One last look, for an end that came after the loop's own. The result is nullopt when the
    // program outlives the bound.
    running();
    return end_;
}

long ProgramProcess::cpuTicks() const {
    return test::cpuTicks(pid_);
}

bool ProgramProcess::waitUntilQuiet(std::chrono::milliseconds bound) {
    // Quiet: no tick used over this long a stretch (ticks come every 10 ms), by
    // the program or by the test's own X server, and neither waiting for a
    // processor meanwhile. On a loaded machine a program can sit for longer than
    // the stretch waiting for a starved server, or be starved itself: neither is
    // done.
    constexpr auto Stretch = std::chrono::milliseconds(150);
    std::vector<pid_t> watched{pid_};
    if (const XvfbServer* server = PrivateServer(); server && server->running())
        watched.push_back(server->pid());
    const auto ticks = [&] {
        long sum = 0;
        // A negative count is taken as 0, so that it cannot lower the sum.
        for (const pid_t p : watched)
            sum += std::max(0L, test::cpuTicks(p));
        return sum;
    };
    const auto waitingForAProcessor = [&] {
        return std::any_of(watched.begin(), watched.end(),
                           [](pid_t p) { return test::processState(p) == 'R'; });
    };
    const auto deadline = std::chrono::steady_clock::now() + bound;
    long last = ticks();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        // A program that has ended counts as quiet, so a caller that needs it alive must ask
        // running() as well.
        if (!running())
            return true;
        std::this_thread::sleep_for(Poll);
        const long now = ticks();
        // Either sign of work starts the stretch again. A bound under 150 ms can thus succeed only
        // if the program ends.
        if (now != last || waitingForAProcessor()) {
            last = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= Stretch) {
            return true;
        }
    }
    return false;
}

bool ProgramProcess::waitUntilBusy(std::chrono::milliseconds bound, long ticks) {
    // Ticks are counted from this call, so work done earlier does not help. The count is looked at
    // before the deadline, and a program that ends first gives false.
    const long from = cpuTicks();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (running()) {
        if (cpuTicks() - from >= ticks)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(Poll);
    }
    return false;
}

std::string ProgramProcess::stderrText() const {
    // Reads the file from its start on each call, so it can be used while the program runs as well
    // as after its end.
    std::ifstream in(stderrPath_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace lc::test
