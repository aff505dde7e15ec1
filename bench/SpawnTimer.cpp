// Starts a program and reports, in seconds, how long until both windows
// "Form1" and "Form2" are mapped, then its resident set in KiB once it is
// idle. Prints "<seconds> <kib>". Usage: spawn-timer PROGRAM [ARGS...]
#include "tests/support/ProcessTicks.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Gives an empty string when the window has no name. Xlib allocates the name, so it is copied and
// then freed here.
std::string nameOf(Display* d, Window w) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(d, w, &name) && name) {
        out = name;
        XFree(name);
    }
    return out;
}

// Gives -1 when the file cannot be opened or has no such line. stol skips the blanks and stops at
// the unit: "VmRSS:   5120 kB" gives 5120.
long rssKiB(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: spawn-timer PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "spawn-timer: no display\n");
        return 2;
    }
    // Selected and synced before the fork, so the server already reports maps when the child
    // starts.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Returns only on failure; _exit then ends the child without flushing stdio buffers copied
        // from the parent.
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    std::set<std::string> mapped;
    double seconds = -1;
    while (Clock::now() - t0 < std::chrono::seconds(20)) {
        // XNextEvent blocks on an empty queue, which would defeat the 20 s limit.
        if (!XPending(d)) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != MapNotify)
            continue;
        const std::string name = nameOf(d, e.xmap.window);
        // A set, so a window mapped twice counts once.
        if (name == "Form1" || name == "Form2")
            mapped.insert(name);
        if (mapped.size() == 2) {
            seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            break;
        }
    }
    // Idle: no CPU used for 300 ms.
    long last = lc::test::cpuTicks(pid);
    // Six equal readings 50 ms apart make the 300 ms; any change restarts the count. 200 rounds
    // end the wait after about 10 s for a program that never idles.
    for (int quiet = 0, i = 0; quiet < 6 && i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = lc::test::cpuTicks(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    // Read while the child still runs: an exited process has no VmRSS line.
    const long rss = rssKiB(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    if (seconds < 0) {
        std::fprintf(stderr, "spawn-timer: the windows did not appear\n");
        return 1;
    }
    std::printf("%.6f %ld\n", seconds, rss);
    return 0;
}
