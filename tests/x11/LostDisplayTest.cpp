// The built program on a private X server that goes away while a routine draws
// (the ball, the sweep clear): it must end promptly, with its own status and
// one line on stderr, not hang and not die by a signal.
#include "platform/Program.h"
#include "tests/x11/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace lc {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Form1 at 15 twips a pixel: button centres, the row of the ball's centre
// (floor(3870 / 2) twips), and where the first hatching line (200 twips) is.
constexpr int ButtonRowY = (3480 + 370 / 2) / 15;
constexpr int HatchingButtonX = (4080 + 940 / 2) / 15;
constexpr int SweepButtonX = (1680 + 730 / 2) / 15;
constexpr int BallButtonX = (2400 + 730 / 2) / 15;
constexpr int BallRow = 1935 / 15;
constexpr int FirstLineX = 200 / 15;
constexpr int HatchRow = 100;

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

Window findTopLevel(Display* d, const char* title) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(d, children[i], &name) && name && std::strcmp(name, title) == 0 &&
                XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        XFree(children);
    }
    return found;
}

bool rowHasColor(Display* d, Window w, int y, unsigned long rgb, int from = 0, int to = -1) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return false;
    if (to < 0)
        to = a.width;
    XImage* row = XGetImage(d, w, from, y, unsigned(to - from), 1, AllPlanes, ZPixmap);
    bool seen = false;
    for (int x = 0; row && x < to - from && !seen; ++x)
        seen = (XGetPixel(row, x, 0) & 0xFFFFFF) == rgb;
    if (row)
        XDestroyImage(row);
    return seen;
}

void click(Display* d, Window w, int x, int y) {
    Window child;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

// The program as a child process on the given display, stderr to a pipe.
class Child {
public:
    Child(const char* path, const std::string& display) {
        char runtimeDir[] = "/tmp/linecircle-test-XXXXXX";
        runtimeDir_ = mkdtemp(runtimeDir) ? runtimeDir : "";
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            // The toolkit warns about a missing one on stderr.
            setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
            execl(path, path, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        stderr_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stderr_ >= 0)
            close(stderr_);
        if (!runtimeDir_.empty())
            rmdir(runtimeDir_.c_str());
    }
    bool started() const { return pid_ > 0; }

    // The wait status, if the process ended within the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        waitFor(
            [&] {
                int s = 0;
                if (waitpid(pid_, &s, WNOHANG) == pid_)
                    status_ = s;
                return status_.has_value();
            },
            limit);
        return status_;
    }
    std::string stderrText() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(stderr_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, std::size_t(n));
        return text;
    }

private:
    pid_t pid_ = -1;
    int stderr_ = -1;
    std::string runtimeDir_;
    std::optional<int> status_;
};

// How a routine is started and seen to run, and how its server goes away.
struct LossCase {
    const char* name;
    // Starts the routine on Form1; true once it is seen running.
    std::function<bool(Display*, Window)> startAndSeeRunning;
    // Stopped first, then killed: the program is then waiting for its
    // confirmation when the connection drops. Else asked to end (SIGTERM).
    bool killStopped;
    friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }
};

class LostDisplay : public ::testing::TestWithParam<LossCase> {};

TEST_P(LostDisplay, TheServerGoingAwayMidRoutineEndsTheProgramWithItsOwnLine) {
    const LossCase& c = GetParam();
    test::XvfbServer server;
    ASSERT_TRUE(server.running());
    const std::string display = server.display();
    Child program(LINECIRCLE_PATH, display);
    ASSERT_TRUE(program.started());

    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    Window form1 = 0;
    ASSERT_TRUE(waitFor([&] { return (form1 = findTopLevel(d, "Form1")) != 0; }, 20s));
    std::this_thread::sleep_for(300ms); // the first exposes settle
    const bool running = c.startAndSeeRunning(d, form1);
    XCloseDisplay(d); // before the server goes, or our own Xlib would end this test
    ASSERT_TRUE(running);

    if (c.killStopped) {
        kill(server.pid(), SIGSTOP);
        kill(server.pid(), SIGKILL);
    }
    server.stop();
    const std::optional<int> status = program.waitForExit(10s);
    ASSERT_TRUE(status) << "still running 10 s after the X server went away";
    EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), ExitLostDisplay);
    EXPECT_EQ(program.stderrText(),
              "linecircle: lost the connection to the X display " + display + "\n");
}

bool ballRolling(Display* d, Window form1) {
    click(d, form1, BallButtonX, ButtonRowY);
    // The ball is on the screen: its routine runs for a good while yet.
    return waitFor([&] { return rowHasColor(d, form1, BallRow, 0x008000); }, 10s);
}

bool sweepUnderWay(Display* d, Window form1) {
    const auto firstLine = [&] {
        return rowHasColor(d, form1, HatchRow, 0x0000FF, FirstLineX - 2, FirstLineX + 3);
    };
    click(d, form1, HatchingButtonX, ButtonRowY);
    if (!waitFor(firstLine, 10s))
        return false;
    click(d, form1, SweepButtonX, ButtonRowY);
    // The sweep has cleared the first line: some 4800 of its lines are still to come.
    return waitFor([&] { return !firstLine(); }, 10s);
}

INSTANTIATE_TEST_SUITE_P(MidRoutine, LostDisplay,
                         ::testing::Values(LossCase{"BallEndedServer", ballRolling, false},
                                           LossCase{"BallKilledServer", ballRolling, true},
                                           LossCase{"SweepKilledServer", sweepUnderWay, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another client has the server close the program's connection (as xkill
// does): the same status and line, idle or in the middle of a routine.
struct KillCase {
    const char* name;
    bool rolling; // the ball's routine runs when the connection goes
};

class KilledConnection : public ::testing::TestWithParam<KillCase> {};

TEST_P(KilledConnection, EndsTheProgramWithTheLostDisplayStatus) {
    test::XvfbServer server;
    ASSERT_TRUE(server.running());
    const std::string& display = server.display();
    Child program(LINECIRCLE_PATH, display);
    ASSERT_TRUE(program.started());
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    Window form1 = 0;
    ASSERT_TRUE(waitFor([&] { return (form1 = findTopLevel(d, "Form1")) != 0; }, 20s));
    std::this_thread::sleep_for(300ms);
    if (GetParam().rolling)
        ASSERT_TRUE(ballRolling(d, form1));
    XKillClient(d, form1);
    XSync(d, False);
    XCloseDisplay(d);
    const std::optional<int> status = program.waitForExit(10s);
    ASSERT_TRUE(status) << "still running 10 s after its connection was closed";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), ExitLostDisplay);
    EXPECT_EQ(program.stderrText(),
              "linecircle: lost the connection to the X display " + display + "\n");
}

INSTANTIATE_TEST_SUITE_P(Either, KilledConnection,
                         ::testing::Values(KillCase{"Idle", false},
                                           KillCase{"WhileTheBallRolls", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lc
