#include "desktop/x11/X11Presenter.h"
#include "runtime/ButtonLayout.h"
#include "tests/desktop/support/ScreenGrab.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/support/XvfbServer.h"
#include "tests/desktop/x11/RunningForms.h"
#include "tests/support/Pixels.h"
#include "tests/support/ProcessTicks.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace lc {
namespace {

constexpr Color Blue = Color::fromRgb(0, 0, 255);
constexpr int HatchRow = 100; // a row of Form1 above its buttons

using test::waitUntil;
using namespace std::chrono_literals;

bool drawingCall(const Call& c) {
    return std::holds_alternative<LineCall>(c.args) || std::holds_alternative<CircleCall>(c.args);
}

// Stops this suite's X server (SIGSTOP) and has it go on again (SIGCONT) after
// a while, from a thread of its own; `stopped` holds from the stop until just
// before the server goes on.
class ServerPause {
public:
    ~ServerPause() {
        if (resumer_.joinable())
            resumer_.join();
    }
    void stopFor(std::chrono::milliseconds length, bool untilSeenStopped) {
        const pid_t pid = test::PrivateServer()->pid();
        kill(pid, SIGSTOP);
        for (int i = 0; untilSeenStopped && i < 1000 && test::processState(pid) != 'T'; ++i)
            std::this_thread::sleep_for(1ms);
        stopped = true;
        resumer_ = std::thread([this, pid, length] {
            std::this_thread::sleep_for(length);
            stopped = false;
            kill(pid, SIGCONT);
        });
    }
    std::atomic<bool> stopped = false;

private:
    std::thread resumer_;
};

// Vertical hatching, its last line sent to a server stopped for 200 ms, then
// the diagonals: whether their handler started, whether the server was still
// stopped at its first line, and the screen then (read after beforeShot).
struct SecondHandler {
    bool started = false;
    bool serverWasStopped = false;
    QImage screen;
};

class RealWindow : public test::RunningForms {
protected:
    SecondHandler startSecondHandlerAfterAStop(const std::function<void()>& beforeShot = {}) {
        ServerPause pause;
        int lines = 0;
        SecondHandler second;
        backend.probe = [&](const Call& call) {
            if (!std::holds_alternative<LineCall>(call.args))
                return;
            if (++lines == 24) // the last line of the vertical hatching, sent on a stopped server
                pause.stopFor(200ms, false);
            if (lines == 25) {
                second.started = true;
                second.serverWasStopped = pause.stopped;
                if (beforeShot)
                    beforeShot();
                second.screen = shot();
            }
        };
        runtime.click("Form1", "Command1");
        runtime.click("Form1", "Command2");
        backend.probe = nullptr;
        return second;
    }
};

// How many of this process's descriptors are connections to an X server: a
// socket whose peer is bound to an X11 socket's name.
int xConnections() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    while (const dirent* e = readdir(fds)) {
        const int fd = std::atoi(e->d_name);
        if (e->d_name[0] == '.' || fd == dirfd(fds))
            continue;
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            peer.sun_family != AF_UNIX || length <= offsetof(sockaddr_un, sun_path))
            continue;
        // An abstract name begins with a NUL byte; either way the rest is the path.
        const char* path = peer.sun_path[0] == '\0' ? peer.sun_path + 1 : peer.sun_path;
        if (std::strstr(path, ".X11-unix/X"))
            ++count;
    }
    closedir(fds);
    return count;
}

// What figures need is opened when a window is shown: the first figure opens
// nothing, so it costs no more than the next.
TEST_F(RealWindow, TheFirstFigureOpensNothing) {
    // Form2 shown and exposed too, its expose handled.
    ASSERT_TRUE(waitUntil(
        [] {
            QCoreApplication::processEvents();
            for (const QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !w->windowHandle()->isExposed())
                    return false;
            return true;
        },
        5000));
    QCoreApplication::processEvents();
    const int shown = xConnections();
    ASSERT_GT(shown, 0);
    runtime.click("Form1", "Command1");
    EXPECT_EQ(xConnections(), shown);
}

TEST_F(RealWindow, ALineIsOnScreenWhileItsRoutineStillRuns) {
    int lines = 0;
    QImage duringSecondLine;
    backend.probe = [&](const Call& c) {
        if (std::holds_alternative<LineCall>(c.args) && ++lines == 2)
            duringSecondLine = shot();
    };
    runtime.click("Form1", "Command1");
    ASSERT_FALSE(duringSecondLine.isNull());
    // The first line (x = 200 twips, about 13 px) is there; the second (27 px) not yet.
    EXPECT_EQ(test::countColor(duringSecondLine, Blue, QRect(10, HatchRow, 7, 1)), 2)
        << test::saveForInspection(duringSecondLine, "during-second-line");
    EXPECT_EQ(test::countColor(duringSecondLine, Blue, QRect(20, 0, 300, 230)), 0);
    EXPECT_EQ(test::crossingsAlongRow(shot(), HatchRow, Blue), 24);
}

// Calls are sent at once but confirmed within a bound: a routine drawing on a
// stopped server runs on for at most 64 calls, or 4 ms, and then waits for it.
struct AheadCase {
    const char* name;
    const char* button;
    int stopAt;                        // the drawing call at which the server stops
    std::chrono::milliseconds callGap; // added before each call while it is stopped
    int mostAhead;                     // drawing calls made while it is stopped
    friend void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.name; }
};

class RunningAhead : public RealWindow, public ::testing::WithParamInterface<AheadCase> {};

TEST_P(RunningAhead, ARoutineWaitsForAStoppedServerWithinTheBound) {
    const AheadCase& c = GetParam();
    ASSERT_NE(test::PrivateServer(), nullptr);
    ServerPause pause;
    int calls = 0, whileStopped = 0;
    backend.probe = [&](const Call& call) {
        if (!drawingCall(call))
            return;
        if (pause.stopped) {
            ++whileStopped;
            std::this_thread::sleep_for(c.callGap);
        }
        if (++calls == c.stopAt)
            pause.stopFor(300ms, true);
    };
    runtime.click("Form1", c.button);
    EXPECT_LE(whileStopped, c.mostAhead);
    EXPECT_GT(calls, c.stopAt + whileStopped) << "the routine ended while the server was stopped";
    // Between the button rows.
    EXPECT_EQ(test::countOther(shot(), backend.windowColor(), QRect(0, 50, 333, 180)), 0)
        << "not blank after the routine";
}

INSTANTIATE_TEST_SUITE_P(Bound, RunningAhead,
                         ::testing::Values(
                             // The sweep's calls come quicker than 4 ms: the count bounds them.
                             AheadCase{"QuickCallsAtMost64", "Command3", 300, 0ms, 64},
                             // Calls 5 ms apart: the first after the stop must wait for the server.
                             AheadCase{"SlowCallsAtMost4Milliseconds", "Command4", 100, 5ms, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every client slot that the toolkit's connection left is taken from before
// the windows are shown until freeSlots: the program's own connection is
// refused, so its figures go through the toolkit's repaint.
class FullServer : public RealWindow {
protected:
    void SetUp() override {
        ASSERT_NE(test::PrivateServer(), nullptr);
        for (int i = 0; i < 4096; ++i) {
            xcb_connection_t* c = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(c)) {
                xcb_disconnect(c);
                break;
            }
            slots_.push_back(c);
        }
        RealWindow::SetUp();
    }
    void TearDown() override {
        freeSlots();
        RealWindow::TearDown();
    }
    void freeSlots() {
        for (xcb_connection_t* c : slots_)
            xcb_disconnect(c);
        slots_.clear();
    }

private:
    std::vector<xcb_connection_t*> slots_;
};

// Figures through the toolkit's repaint are confirmed as our own are: at a
// handler's end, by a round trip on the toolkit's connection, so the next
// click's first call sees the whole figure, drawn by a server that was
// stopped while the last line went out.
TEST_F(FullServer, TheNextHandlerStartsOnlyOnceTheServerHasTheRepaintedFigure) {
    ASSERT_EQ(X11Presenter::forWindow(form1->windowHandle()), nullptr)
        << "the server had room for a connection of the program's own";
    // Room for the grab's connection.
    const SecondHandler second = startSecondHandlerAfterAStop([this] { freeSlots(); });
    ASSERT_TRUE(second.started);
    EXPECT_FALSE(second.serverWasStopped)
        << "the next handler ran before the server had the figure";
    EXPECT_EQ(test::crossingsAlongRow(second.screen, HatchRow, Blue), 24)
        << test::saveForInspection(second.screen, "at-second-start");
}

// A handler's end confirms: the next event is handled only once the server
// has drawn everything, so the next click's first call sees the whole figure.
TEST_F(RealWindow, TheNextHandlerStartsOnlyOnceTheServerHasEverything) {
    ASSERT_NE(test::PrivateServer(), nullptr);
    const SecondHandler second = startSecondHandlerAfterAStop();
    ASSERT_TRUE(second.started);
    EXPECT_FALSE(second.serverWasStopped)
        << "the next handler ran before the server had the figure";
    EXPECT_EQ(test::crossingsAlongRow(second.screen, HatchRow, Blue), 24)
        << test::saveForInspection(second.screen, "at-second-start");
}

// The presenter talks to the display the toolkit uses (as given by -display),
// whatever DISPLAY says.
TEST_F(RealWindow, FiguresGoToTheToolkitsDisplayNotToDisplay) {
    test::XvfbServer other;
    ASSERT_TRUE(other.running());
    const std::string own = std::getenv("DISPLAY");
    setenv("DISPLAY", other.display().c_str(), 1);
    const auto presenter = X11Presenter::forWindow(form1->windowHandle());
    QImage image(form1->size(), QImage::Format_RGB32);
    const QRect figure(20, 30, 40, 10);
    image.fill(QColor(0, 0, 0x80));
    const bool direct = presenter != nullptr;
    if (direct) {
        presenter->present(image, QRegion(figure));
        presenter->confirm();
    }
    setenv("DISPLAY", own.c_str(), 1);
    ASSERT_TRUE(direct) << "the presenter did not find Form1's window on its display";
    EXPECT_EQ(test::countColor(shot(), Color::fromRgb(0, 0, 0x80), figure), 40 * 10);
}

TEST_F(RealWindow, FiguresStayUnderTheButtons) {
    const QImage before = shot();
    runtime.click("Form1", "Command1"); // lines at 4800 and 3200 twips cross buttons
    runtime.click("Form1", "Command2"); // the line at 3600 twips runs through the button row
    const QImage after = shot();
    for (const QPushButton* b : form1->findChildren<QPushButton*>()) {
        const QRect inside = b->geometry().adjusted(3, 3, -3, -3).intersected(after.rect());
        EXPECT_EQ(before.copy(inside), after.copy(inside))
            << b->objectName().toStdString() << " " << test::saveForInspection(after, "buttons");
    }
}

// The face is given when the window is first exposed, before its buttons paint.
TEST_F(RealWindow, AnExposedWindowsButtonsHaveTheCaptionFace) {
    ASSERT_TRUE(form1->windowHandle()->isExposed());
    const QFont face = buttonFont();
    for (const QPushButton* b : form1->findChildren<QPushButton*>())
        EXPECT_EQ(b->font(), face)
            << b->objectName().toStdString() << " has " << b->font().toString().toStdString();
}

// The sequence's id is the launcher's, for this one start: once the toolkit
// has taken it no process started from ours inherits it.
TEST_F(RealWindow, TheLaunchersStartupIdIsTakenByTheToolkit) {
    EXPECT_FALSE(qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"));
}

TEST_F(RealWindow, AnUncoveredRegionComesBackAsBackground) {
    runtime.click("Form1", "Command1");
    const QPoint origin = form1->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(test::crossingsAlongRow(shot(), HatchRow, Blue), 24);
    {
        test::CoveringWindow cover(origin.x(), origin.y(), 150, 200);
        waitUntil([] { return false; }, 100);
    }
    const bool cleared =
        waitUntil([&] { return test::countColor(shot(), Blue, QRect(0, 0, 150, 200)) == 0; });
    const QImage after = shot();
    EXPECT_TRUE(cleared) << test::saveForInspection(after, "uncovered");
    // Right of the covered part the lines are still there: x = 2400 .. 4800 twips, 13 lines.
    EXPECT_EQ(test::crossingsAlongRow(after, HatchRow, Blue), 13)
        << test::saveForInspection(after, "uncovered");
    EXPECT_EQ(test::crossingsAlongRow(after, 210, Blue), 24); // below the cover
}

} // namespace
} // namespace lc
