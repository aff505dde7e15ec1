// A screen reader's presses of the built program's buttons on a Wayland
// desktop of the test's own (WestonDesktop), over AT-SPI on a private session
// bus (SessionBus).
#include "tests/desktop/support/SessionBus.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/wayland/WestonDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <unistd.h>

namespace lc::test {
namespace {

using namespace std::chrono_literals;

// The calls into a window that start-up makes, and that one roll of the ball
// makes at the windows' designed size (linecircle-trace Form1.Command4 lists
// them).
constexpr int StartUpCalls = 5;
constexpr int BallCalls = 3486;

// Three presses of the ball's button with no pause between them, then one of
// the hatching's: three balls, then the hatching. The program is made to fail
// the first call after three balls, which must be the hatching's first line
// (merged presses never get that far; a press run out of turn fails on a
// ball's call).
TEST(ScreenReader, EachOfQuickPressesOnOneButtonIsAClickInTurn) {
    if (access(SessionBus::Daemon, X_OK) != 0)
        GTEST_SKIP() << "no " << SessionBus::Daemon;
    WestonDesktop weston({});
    if (weston.failure().rfind("no /", 0) == 0)
        GTEST_SKIP() << weston.failure();
    ASSERT_EQ(weston.failure(), "");
    SessionBus bus;
    ASSERT_TRUE(bus.ready()) << "no session bus";
    auto env = weston.waylandOnly();
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    env["LANG"] = "C.UTF-8";
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env[v] = std::nullopt;
    ProgramProcess program(LINECIRCLE_FAILING_PATH,
                           {std::to_string(StartUpCalls + 3 * BallCalls + 1)}, env);
    const auto [said, ok] = bus.reader("press Form1 Шарик Шарик Шарик ВертШтрих");
    ASSERT_TRUE(ok) << said << "; stderr: " << program.stderrText();
    const auto failed = [&] {
        return program.stderrText().find("run-time error") != std::string::npos;
    };
    ASSERT_TRUE(pollUntil(failed, 20s))
        << "no call failed: fewer than three balls rolled; stderr: " << program.stderrText();
    EXPECT_NE(program.stderrText().find("Call failed: Line failed"), std::string::npos)
        << "the failing call was not the hatching's first: " << program.stderrText();
}

} // namespace
} // namespace lc::test
