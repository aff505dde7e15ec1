// The built program on a private X server that goes away while the ball rolls:
// it must end promptly, with its own status and one line on stderr, not hang
// and not die by a signal.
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

// Form1 at 15 twips a pixel: the centre of the ball's button, and the row of
// the ball's centre (floor(3870 / 2) twips).
constexpr int BallButtonX = (2400 + 730 / 2) / 15;
constexpr int BallButtonY = (3480 + 370 / 2) / 15;
constexpr int BallRow = 1935 / 15;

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

bool rowHasGreen(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return false;
    XImage* row = XGetImage(d, w, 0, BallRow, a.width, 1, AllPlanes, ZPixmap);
    bool green = false;
    for (int x = 0; row && x < a.width && !green; ++x)
        green = (XGetPixel(row, x, 0) & 0xFFFFFF) == 0x008000;
    if (row)
        XDestroyImage(row);
    return green;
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

TEST(LostDisplay, TheServerGoingAwayWhileTheBallRollsEndsTheProgramCleanly) {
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

    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(d, form1, DefaultRootWindow(d), BallButtonX, BallButtonY, &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    // The ball is on the screen: its routine runs for a good while yet.
    const bool rolling = waitFor([&] { return rowHasGreen(d, form1); }, 10s);
    XCloseDisplay(d); // before the server goes, or our own Xlib would end this test
    ASSERT_TRUE(rolling);

    server.stop();
    const std::optional<int> status = program.waitForExit(10s);
    ASSERT_TRUE(status) << "still running 10 s after the X server went away";
    EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), ExitLostDisplay);
    EXPECT_EQ(program.stderrText(),
              "linecircle: lost the connection to the X display " + display + "\n");
}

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
    if (GetParam().rolling) {
        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(d, form1, DefaultRootWindow(d), BallButtonX, BallButtonY, &x, &y,
                              &child);
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XFlush(d);
        ASSERT_TRUE(waitFor([&] { return rowHasGreen(d, form1); }, 10s));
    }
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
