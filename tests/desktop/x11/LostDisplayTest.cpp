// The built program on a private X server that goes away while a routine draws
// (the ball, the sweep clear): it must end promptly, with its own status and
// one line on stderr, not hang and not die by a signal.
#include "desktop/Program.h"
#include "tests/desktop/support/Desktop.h"
#include "tests/desktop/support/ProgramProcess.h"
#include "tests/desktop/support/XvfbServer.h"

#include <QImage>
#include <QPoint>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lc::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Form1 at 15 twips a pixel: button centres, the row of the ball's centre
// (floor(3870 / 2) twips), and where the first hatching line (200 twips) is.
constexpr int ButtonRowY = (3480 + 370 / 2) / 15;
constexpr QPoint HatchingButton((4080 + 940 / 2) / 15, ButtonRowY);
constexpr QPoint SweepButton((1680 + 730 / 2) / 15, ButtonRowY);
constexpr QPoint BallButton((2400 + 730 / 2) / 15, ButtonRowY);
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

// Whether row y of the window shows the colour (0xRRGGBB), between from and to.
bool rowHasColor(Desktop& desktop, unsigned long window, int y, QRgb rgb, int from = 0,
                 int to = -1) {
    const QImage image = desktop.grab(window);
    if (image.isNull() || y < 0 || y >= image.height())
        return false;
    to = to < 0 ? image.width() : std::min(to, image.width());
    for (int x = std::max(from, 0); x < to; ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == rgb)
            return true;
    return false;
}

// A directory of its own for the toolkit's runtime files, which it warns about
// on stderr when there is none.
class RuntimeDirectory {
public:
    RuntimeDirectory() {
        char name[] = "/tmp/linecircle-test-XXXXXX";
        if (mkdtemp(name))
            path_ = name;
    }
    ~RuntimeDirectory() {
        if (!path_.empty())
            rmdir(path_.c_str());
    }
    RuntimeDirectory(const RuntimeDirectory&) = delete;
    RuntimeDirectory& operator=(const RuntimeDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The program on an X server of its own, as the user's session would start it.
class OwnServer : public ::testing::Test {
protected:
    void startProgram(const char* language = "C.UTF-8") {
        ASSERT_TRUE(server.running());
        program.emplace(LINECIRCLE_PATH, std::vector<std::string>{},
                        std::map<std::string, std::optional<std::string>>{
                            {"DISPLAY", server.display()},
                            {"LANG", language},
                            {"LC_ALL", std::nullopt},
                            {"LC_MESSAGES", std::nullopt},
                            {"LANGUAGE", std::nullopt},
                            {"QT_QPA_PLATFORM", "xcb"},
                            {"XDG_RUNTIME_DIR", runtimeDir.path()}});
        ASSERT_GT(program->pid(), 0);
    }
    // Form1 on the screen, its first exposes settled.
    void waitForForm1(Desktop& desktop, unsigned long& form1) {
        ASSERT_TRUE(desktop.connected());
        const auto window = desktop.waitForWindow("Form1", 20s);
        ASSERT_TRUE(window) << program->stderrText();
        form1 = window->id;
        ASSERT_TRUE(program->waitUntilQuiet(10s));
    }
    std::string lostLine(bool russian = false) const {
        return (russian ? "linecircle: потеряно соединение с X-дисплеем '"
                        : "linecircle: lost the connection to the X display '") +
               server.display() + "'\n";
    }

    XvfbServer server;
    RuntimeDirectory runtimeDir;
    std::optional<ProgramProcess> program;
};

bool ballRolling(Desktop& desktop, unsigned long form1) {
    desktop.click(form1, BallButton);
    // The ball is on the screen: its routine runs for a good while yet.
    return waitFor([&] { return rowHasColor(desktop, form1, BallRow, 0x008000); }, 10s);
}

bool sweepUnderWay(Desktop& desktop, unsigned long form1) {
    const auto firstLine = [&] {
        return rowHasColor(desktop, form1, HatchRow, 0x0000FF, FirstLineX - 2, FirstLineX + 3);
    };
    desktop.click(form1, HatchingButton);
    if (!waitFor(firstLine, 10s))
        return false;
    desktop.click(form1, SweepButton);
    // The sweep has cleared the first line: some 4800 of its lines are still to come.
    return waitFor([&] { return !firstLine(); }, 10s);
}

// How a routine is started and seen to run, and how its server goes away.
struct LossCase {
    const char* name;
    // Starts the routine on Form1; true once it is seen running.
    std::function<bool(Desktop&, unsigned long form1)> startAndSeeRunning;
    // Stopped first, then killed: the program is then waiting for its
    // confirmation when the connection drops. Else asked to end (SIGTERM).
    bool killStopped;
    bool russian = false; // the user's language Russian: the line is too
    friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }
};

class LostDisplay : public OwnServer, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LostDisplay, TheServerGoingAwayMidRoutineEndsTheProgramWithItsOwnLine) {
    const LossCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startProgram(c.russian ? "ru_RU.UTF-8" : "C.UTF-8"));
    bool running = false;
    {
        // Gone before the server goes, or our own Xlib would end this test.
        Desktop desktop(server.display());
        unsigned long form1 = 0;
        ASSERT_NO_FATAL_FAILURE(waitForForm1(desktop, form1));
        running = c.startAndSeeRunning(desktop, form1);
    }
    ASSERT_TRUE(running);

    if (c.killStopped) {
        kill(server.pid(), SIGSTOP);
        kill(server.pid(), SIGKILL);
    }
    server.stop();
    const std::optional<ProcessEnd> end = program->waitForExit(10s);
    ASSERT_TRUE(end) << "still running 10 s after the X server went away";
    EXPECT_EQ(end->signal, 0) << "ended by signal " << end->signal;
    ASSERT_TRUE(end->exited);
    EXPECT_EQ(end->status, ExitLostDisplay);
    EXPECT_EQ(program->stderrText(), lostLine(c.russian));
}

INSTANTIATE_TEST_SUITE_P(MidRoutine, LostDisplay,
                         ::testing::Values(LossCase{"BallEndedServer", ballRolling, false},
                                           LossCase{"BallKilledServer", ballRolling, true},
                                           LossCase{"SweepKilledServer", sweepUnderWay, true},
                                           LossCase{"BallEndedServerRussian", ballRolling, false,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another client has the server close the program's connection (as xkill
// does): the same status and line, idle or in the middle of a routine.
struct KillCase {
    const char* name;
    bool rolling; // the ball's routine runs when the connection goes
    friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
};

class KilledConnection : public OwnServer, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledConnection, EndsTheProgramWithTheLostDisplayStatus) {
    ASSERT_NO_FATAL_FAILURE(startProgram());
    {
        Desktop desktop(server.display());
        unsigned long form1 = 0;
        ASSERT_NO_FATAL_FAILURE(waitForForm1(desktop, form1));
        if (GetParam().rolling) {
            ASSERT_TRUE(ballRolling(desktop, form1));
        }
        desktop.killClient(form1);
    }
    const std::optional<ProcessEnd> end = program->waitForExit(10s);
    ASSERT_TRUE(end) << "still running 10 s after its connection was closed";
    ASSERT_TRUE(end->exited) << "ended by signal " << end->signal;
    EXPECT_EQ(end->status, ExitLostDisplay);
    EXPECT_EQ(program->stderrText(), lostLine());
}

INSTANTIATE_TEST_SUITE_P(Either, KilledConnection,
                         ::testing::Values(KillCase{"Idle", false},
                                           KillCase{"WhileTheBallRolls", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stopped server (SIGSTOP) has not gone: the program waits for it, however
// long, as every X client does, and carries on once it runs again. Its own
// ctest entry (label slow): it takes half a minute.
class StoppedServer : public OwnServer {
protected:
    // Whatever the test's end, the server runs again, so that it can be stopped.
    struct Resume {
        pid_t pid;
        ~Resume() { kill(pid, SIGCONT); }
    };
};

TEST_F(StoppedServer, IsWaitedForWhileABallRollsAndTheProgramCarriesOn) {
    constexpr auto Stopped = 25s;
    ASSERT_NO_FATAL_FAILURE(startProgram());
    {
        Desktop desktop(server.display());
        unsigned long form1 = 0;
        ASSERT_NO_FATAL_FAILURE(waitForForm1(desktop, form1));
        ASSERT_TRUE(ballRolling(desktop, form1));
    }
    {
        const Resume resume{server.pid()};
        ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
        const auto until = Clock::now() + Stopped;
        while (Clock::now() < until) {
            ASSERT_TRUE(program->running())
                << "ended while the server was stopped: " << program->stderrText();
            std::this_thread::sleep_for(100ms);
        }
    }
    // Running again, the server gets the rest of the ball, then a click.
    Desktop desktop(server.display());
    ASSERT_TRUE(desktop.connected());
    const auto window = desktop.waitForWindow("Form1", 10s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return !rowHasColor(desktop, window->id, BallRow, 0x008000); }, 20s))
        << "the ball did not finish";
    desktop.click(window->id, HatchingButton);
    EXPECT_TRUE(waitFor(
        [&] {
            return rowHasColor(desktop, window->id, HatchRow, 0x0000FF, FirstLineX - 2,
                               FirstLineX + 3);
        },
        10s))
        << "a click after the stop was not served";
    EXPECT_TRUE(program->running());
    EXPECT_EQ(program->stderrText(), "");
}

} // namespace
} // namespace lc::test
