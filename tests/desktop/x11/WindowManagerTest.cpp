// The built program under a real window manager (openbox): its windows are
// closed the way a pager or a title bar's close button closes them, by the
// window manager. First, how the tests tell that a window manager is ready.
#include "tests/desktop/support/Desktop.h"
#include "tests/desktop/support/FakeWindowManager.h"
#include "tests/desktop/support/ProgramProcess.h"
#include "tests/desktop/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* Openbox = "/usr/bin/openbox";

// Polls every 20 ms until the condition holds or the bound has passed, and gives the condition's
// last answer.
template <typename F> bool waitFor(F&& condition, std::chrono::milliseconds bound) {
    for (const auto until = Clock::now() + bound; Clock::now() < until;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    // One more look after the deadline: a condition that came true during the last sleep still
    // counts, and a bound of zero still checks once.
    return condition();
}

// Quotes each title and separates them with commas, as in "Form1", "Form2". No windows give an
// empty string, while a single untitled window gives two quotes, so the two cases differ.
std::string titles(const std::vector<TopWindow>& windows) {
    std::string out;
    for (const TopWindow& w : windows)
        out += (out.empty() ? "\"" : ", \"") + w.title + "\"";
    return out;
}

// --- When a window manager counts as ready -------------------------------------

// A window manager that announces itself at once but drops the map requests of
// its first half second, as openbox does for a shorter while: it is ready only
// once it has taken in a window, whichever way it marks one.
struct ReadinessCase {
    const char* name;
    FakeWindowManager::Mark mark;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const ReadinessCase& c, std::ostream* os) { *os << c.name; }
};

class WindowManagerReadiness : public ::testing::TestWithParam<ReadinessCase> {};

TEST_P(WindowManagerReadiness, IsSeenOnlyOnceItManagesANewWindow) {
    XvfbServer server("640x480x24");
    ASSERT_TRUE(server.running());
    Desktop desktop(server.display());
    ASSERT_TRUE(desktop.connected());
    // The manager announces itself now but drops map requests for 500 ms, so announced() below
    // already holds while a new window would still go unmanaged.
    FakeWindowManager wm(server.display(), GetParam().mark, 500ms);
    ASSERT_TRUE(wm.announced());
    ASSERT_TRUE(desktop.waitForWindowManager(10s));
    // A default time point means the manager has not begun to listen. If the wait had trusted the
    // announcement alone, it would return within the half second and this value would still be
    // there.
    EXPECT_NE(wm.listeningSince(), Clock::time_point())
        << "taken as ready while it still drops map requests";
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Marks, WindowManagerReadiness,
                         ::testing::Values(ReadinessCase{"Frame", FakeWindowManager::Mark::Frame},
                                           ReadinessCase{"WmState", FakeWindowManager::Mark::State},
                                           ReadinessCase{"FrameExtents",
                                                         FakeWindowManager::Mark::FrameExtents}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowManagerReadinessBound, AManagerThatNeverTakesAWindowInIsNotReady) {
    XvfbServer server("640x480x24");
    ASSERT_TRUE(server.running());
    Desktop desktop(server.display());
    ASSERT_TRUE(desktop.connected());
    // With nullopt in place of a delay the manager never starts to take windows in, though it
    // still announces itself.
    FakeWindowManager wm(server.display(), FakeWindowManager::Mark::State, std::nullopt);
    ASSERT_TRUE(wm.announced());
    const auto start = Clock::now();
    EXPECT_FALSE(desktop.waitForWindowManager(1s));
    // The wait must also give up by itself: its bound is 1 s, and the wider 5 s allows for a busy
    // machine.
    EXPECT_LT(Clock::now() - start, 5s);
}

// --- The program under openbox ---------------------------------------------------

struct Order {
    const char* first;
    const char* second;
    friend void PrintTo(const Order& o, std::ostream* os) { *os << o.first << " first"; }
};

class UnderAWindowManager : public ::testing::TestWithParam<Order> {};

TEST_P(UnderAWindowManager, ClosingEachWindowThroughItEndsTheProgramWithZero) {
    // Checked before any server or process is started, so a machine without openbox skips the test
    // at no cost.
    if (access(Openbox, X_OK) != 0)
        GTEST_SKIP() << "no " << Openbox;
    const Order& o = GetParam();
    XvfbServer server;
    ASSERT_TRUE(server.running());
    Desktop desktop(server.display());
    ASSERT_TRUE(desktop.connected());
    // Shared by the window manager and the program, so both meet on the private server.
    // QT_QPA_PLATFORM is removed so that a platform set for the test process does not carry over
    // to the program.
    const std::map<std::string, std::optional<std::string>> env{{"DISPLAY", server.display()},
                                                                {"QT_QPA_PLATFORM", std::nullopt}};
    ProgramProcess wm(Openbox, {"--sm-disable"}, env);
    ASSERT_TRUE(desktop.waitForWindowManager(10s)) << wm.stderrText();
    // Comparing the titles, not just a count, makes a failure name the window that stayed.
    ASSERT_EQ(titles(desktop.managedWindows()), "") << "the readiness probe is left behind";
    ProgramProcess program(LINECIRCLE_PATH, {}, env);
    // Both windows must be managed before the test goes on, because the closing steps below look
    // them up again and use the result's id directly.
    for (const char* title : {"Form1", "Form2"})
        ASSERT_TRUE(waitFor([&] { return desktop.findManaged(title).has_value(); }, 10s))
            << title << " is not managed (managed: " << titles(desktop.managedWindows())
            << "; on the screen: " << titles(desktop.windows()) << "); " << program.stderrText()
            << wm.stderrText();
    ASSERT_TRUE(program.waitUntilQuiet(10s));
    desktop.closeByWindowManager(desktop.findManaged(o.first)->id);
    ASSERT_TRUE(waitFor([&] { return !desktop.findManaged(o.first); }, 5s))
        << o.first << " did not close";
    // Lets the program finish reacting to the first close; an exit caused by that close would
    // otherwise come after the running() check and be missed.
    ASSERT_TRUE(program.waitUntilQuiet(5s));
    ASSERT_TRUE(program.running()) << "the program ended with " << o.second << " still open";
    desktop.closeByWindowManager(desktop.findManaged(o.second)->id);
    const auto end = program.waitForExit(10s);
    ASSERT_TRUE(end) << "the program still runs with both windows closed";
    // The status says something only after an ordinary exit, so a death by signal is reported
    // separately.
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->status, 0) << program.stderrText();
}

// Both orders are run, so neither window can be the one whose closing alone ends the program. The
// tests are named Form1First and Form2First.
INSTANTIATE_TEST_SUITE_P(Openbox, UnderAWindowManager,
                         ::testing::Values(Order{"Form1", "Form2"}, Order{"Form2", "Form1"}),
                         [](const auto& info) { return std::string(info.param.first) + "First"; });

} // namespace
} // namespace lc::test
