/*
 * Starts an X server as a child process, learns its display number through a pipe and reaps it in
 * stop(). A failed start throws nothing: it leaves pid_ or display_ unset, so callers must ask
 * running(). RunTestsOnPrivateServer sets DISPLAY before it calls runTests, so connections opened
 * in there reach the private server.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace lc::test {

namespace {
XvfbServer::Command xvfb(const std::string& screen, const std::vector<std::string>& options) {
    // Without -noreset the server would reset itself whenever its last client disconnects, as can
    // happen between two tests.
    XvfbServer::Command c{{"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}};
    c.arguments.insert(c.arguments.end(), options.begin(), options.end());
    return c;
}
} // namespace

XvfbServer::XvfbServer(const std::string& screen, const std::vector<std::string>& options)
    : XvfbServer(xvfb(screen, options)) {}

XvfbServer::XvfbServer(const Command& command) {
    if (command.arguments.empty())
        return;
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // The server picks a free display and writes its number to the pipe once it listens.
        std::vector<std::string> args = command.arguments;
        // The option goes right after the program name: with write end 5, "Xvfb -screen ..."
        // becomes "Xvfb -displayfd 5 -screen ...". The descriptor stays open across exec.
        args.insert(args.begin() + 1, {"-displayfd", std::to_string(fds[1])});
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        // The pointers lead into the strings of args, which must not change from here until exec.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Leaves the forked copy without running the parent's exit handlers or flushing its copied
        // output buffers.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies early gives end of file, which ends
    // the loop below at once instead of after 20 seconds.
    close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        // The newline ends the number: "99\n" gives display ":99".
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty())
        display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    stop();
}

void XvfbServer::stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // A server that does not end on request must not hang the test program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means the child still runs; its process id (now reaped) or an error ends the loop.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        poll(nullptr, 0, 10);
    }
    // Makes a second stop() harmless: the reaped id may by then belong to another process.
    pid_ = -1;
}

namespace {
XvfbServer* privateServer = nullptr;
}

XvfbServer* PrivateServer() {
    return privateServer;
}

int RunTestsOnPrivateServer(int& argc, char** argv, const std::function<int()>& runTests) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    XvfbServer server;
    if (!server.running()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    privateServer = &server;
    const int status = runTests();
    // Cleared while the server still exists, so PrivateServer() never returns a pointer to a
    // destroyed object.
    privateServer = nullptr;
    return status;
}

} // namespace lc::test
