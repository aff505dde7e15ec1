// The built program under a real window manager (openbox): its windows are
// closed the way a pager or a title bar's close button closes them, by the
// window manager.
#include "tests/desktop/support/Desktop.h"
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

template <typename F> bool waitFor(F&& condition, std::chrono::milliseconds bound) {
    for (const auto until = Clock::now() + bound; Clock::now() < until;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

std::string titles(const std::vector<TopWindow>& windows) {
    std::string out;
    for (const TopWindow& w : windows)
        out += (out.empty() ? "\"" : ", \"") + w.title + "\"";
    return out;
}

struct Order {
    const char* first;
    const char* second;
    friend void PrintTo(const Order& o, std::ostream* os) { *os << o.first << " first"; }
};

class UnderAWindowManager : public ::testing::TestWithParam<Order> {};

TEST_P(UnderAWindowManager, ClosingEachWindowThroughItEndsTheProgramWithZero) {
    if (access(Openbox, X_OK) != 0)
        GTEST_SKIP() << "no " << Openbox;
    const Order& o = GetParam();
    XvfbServer server;
    ASSERT_TRUE(server.running());
    Desktop desktop(server.display());
    ASSERT_TRUE(desktop.connected());
    const std::map<std::string, std::optional<std::string>> env{{"DISPLAY", server.display()},
                                                                {"QT_QPA_PLATFORM", std::nullopt}};
    ProgramProcess wm(Openbox, {"--sm-disable"}, env);
    ASSERT_TRUE(waitFor([&] { return desktop.windowManagerRunning(); }, 10s)) << wm.stderrText();
    ProgramProcess program(LINECIRCLE_PATH, {}, env);
    for (const char* title : {"Form1", "Form2"})
        ASSERT_TRUE(waitFor([&] { return desktop.findManaged(title).has_value(); }, 10s))
            << title << " is not managed (managed: " << titles(desktop.managedWindows())
            << "; on the screen: " << titles(desktop.windows()) << "); " << program.stderrText()
            << wm.stderrText();
    ASSERT_TRUE(program.waitUntilQuiet(10s));
    desktop.closeByWindowManager(desktop.findManaged(o.first)->id);
    ASSERT_TRUE(waitFor([&] { return !desktop.findManaged(o.first); }, 5s))
        << o.first << " did not close";
    ASSERT_TRUE(program.waitUntilQuiet(5s));
    ASSERT_TRUE(program.running()) << "the program ended with " << o.second << " still open";
    desktop.closeByWindowManager(desktop.findManaged(o.second)->id);
    const auto end = program.waitForExit(10s);
    ASSERT_TRUE(end) << "the program still runs with both windows closed";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->status, 0) << program.stderrText();
}

INSTANTIATE_TEST_SUITE_P(Openbox, UnderAWindowManager,
                         ::testing::Values(Order{"Form1", "Form2"}, Order{"Form2", "Form1"}),
                         [](const auto& info) { return std::string(info.param.first) + "First"; });

} // namespace
} // namespace lc::test
