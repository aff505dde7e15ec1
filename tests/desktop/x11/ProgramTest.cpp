// The built program, started as a user starts it on a private X server with no
// window manager, and driven only from outside: mouse and keyboard through
// XTEST, the screen read back with XGetImage, windows closed with the message
// a window manager's close button sends. What each window should show is in
// PatternChecks, the running program in RunningProgram.
#include "tests/desktop/support/FakeXServers.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/ScreenGrab.h"
#include "tests/desktop/support/XvfbServer.h"
#include "tests/desktop/x11/RunningProgram.h"
#include "tests/support/Pixels.h"
#include "tests/support/ProjectButtons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// --- Start-up -----------------------------------------------------------------

using StartUp = RunningProgram;

TEST_F(StartUp, ShowsBothWindowsBlankWithForm1LastOnTopAndFocused) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    const std::vector<TopWindow> stack = desktop.windows();
    int form1 = -1, form2 = -1;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].title == "Form1")
            form1 = int(i);
        if (stack[i].title == "Form2")
            form2 = int(i);
    }
    ASSERT_GE(form1, 0);
    ASSERT_GE(form2, 0);
    for (int i : {form1, form2})
        EXPECT_EQ(stack[i].geometry.size(), QSize(ClientWidth, ClientHeight)) << stack[i].title;
    EXPECT_GT(form1, form2) << "Form1, shown last, lies above Form2";
    EXPECT_TRUE(desktop.waitForFocus(stack[form1].id, 2s)) << "Form1 has the keyboard focus";
    const QImage shot1 = desktop.grab(stack[form1].id);
    EXPECT_EQ(blank("Form1")(shot1), "") << saved(shot1, "form1");
    ASSERT_NO_FATAL_FAILURE(sideBySide());
    const QImage shot2 = desktop.grab(window("Form2"));
    EXPECT_EQ(blank("Form2")(shot2), "") << saved(shot2, "form2");
}

// Docks and task bars on X11 match a window to its desktop entry by WM_CLASS:
// both windows must name linecircle.desktop, the entry the program installs.
TEST_F(StartUp, BothWindowsNameTheDesktopEntry) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    for (const char* title : {"Form1", "Form2"}) {
        const auto [instance, windowClass] = desktop.windowClass(window(title));
        EXPECT_EQ(instance, "linecircle") << title;
        EXPECT_EQ(windowClass, "linecircle") << title;
    }
}

// From start-up the focus is on Command3 (TabIndex 0); each Tab moves it on
// in TabIndex order, and Space, Return and keypad Enter run the focused button.
struct KeyCase {
    const char* name;
    std::vector<std::vector<std::string>> keys; // chords, in order
    const char* runs;                           // the button whose pattern shows
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class Keyboard : public RunningProgram, public ::testing::WithParamInterface<KeyCase> {};

std::vector<std::vector<std::string>> tabsThen(int tabs, const char* key) {
    std::vector<std::vector<std::string>> keys(tabs, {"Tab"});
    keys.push_back({key});
    return keys;
}

std::vector<std::vector<std::string>> tabsThenSpace(int tabs) {
    return tabsThen(tabs, "space");
}

TEST_P(Keyboard, AKeyRunsTheFocusedButton) {
    const KeyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    ASSERT_TRUE(desktop.waitForFocus(window("Form1"), 2s));
    for (const auto& chord : c.keys)
        desktop.press(chord);
    expectPattern("Form1", c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    FromStartUp, Keyboard,
    ::testing::Values(
        // Hatching, then Shift+Tab back to Command3 (TabIndex 0), whose sweep
        // clears it: judged by the pixels, since a sweep over a blank window
        // shows nothing.
        KeyCase{"SpaceClears",
                {{"Tab"},
                 {"Tab"},
                 {"Tab"},
                 {"Tab"},
                 {"Tab"},
                 {"space"},
                 {"Shift_L", "Tab"},
                 {"Shift_L", "Tab"},
                 {"Shift_L", "Tab"},
                 {"Shift_L", "Tab"},
                 {"Shift_L", "Tab"},
                 {"space"}},
                "Command3"},
        KeyCase{"Tab1Ball", tabsThenSpace(1), "Command4"},
        KeyCase{"Tab2LeftDiagonals", tabsThenSpace(2), "Command5"},
        KeyCase{"Tab3RightDiagonals", tabsThenSpace(3), "Command6"},
        KeyCase{"Tab4Fan", tabsThenSpace(4), "Command7"},
        KeyCase{"Tab5VerticalHatching", tabsThenSpace(5), "Command1"},
        KeyCase{"Tab6HorizontalHatching", tabsThenSpace(6), "Command2"},
        KeyCase{"ShiftTabGoesBack", {{"Shift_L", "Tab"}, {"space"}}, "Command2"},
        KeyCase{"ReturnFan", tabsThen(4, "Return"), "Command7"},
        KeyCase{"KeypadEnterLeftDiagonals", tabsThen(2, "KP_Enter"), "Command5"},
        KeyCase{"ReturnBall", tabsThen(1, "Return"), "Command4"},
        // Hatching by Return, then keypad Enter on Command3, whose sweep clears it.
        KeyCase{"KeypadEnterClears",
                {{"Tab"},
                 {"Tab"},
                 {"Tab"},
                 {"Tab"},
                 {"Tab"},
                 {"Return"},
                 {"Tab"},
                 {"Tab"},
                 {"KP_Enter"}},
                "Command3"},
        // Hatching, then Tab twice wraps round to Command3, whose sweep clears it.
        KeyCase{
            "TabWrapsToTheClear",
            {{"Tab"}, {"Tab"}, {"Tab"}, {"Tab"}, {"Tab"}, {"space"}, {"Tab"}, {"Tab"}, {"space"}},
            "Command3"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Every button at its place ------------------------------------------------

struct ButtonCase {
    const char* form;
    const char* button;
    std::vector<std::string> before; // buttons clicked first, to have something to clear
    friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.form << "." << c.button; }
};

class Buttons : public RunningProgram, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(Buttons, ClickedAtItsPlaceDrawsItsPattern) {
    const ButtonCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    ASSERT_NO_FATAL_FAILURE(sideBySide());
    ASSERT_NO_FATAL_FAILURE(draw(c.form, c.before));
    click(c.form, c.button);
    expectPattern(c.form, c.button);
    // Each window draws on itself alone.
    const std::string other = std::string(c.form) == "Form1" ? "Form2" : "Form1";
    const QImage otherShot = desktop.grab(window(other));
    EXPECT_EQ(blank(other)(otherShot), "") << other << "; " << saved(otherShot, other);
}

// Every button of the program's description; the clears get something to clear first.
std::vector<ButtonCase> everyButton() {
    const std::map<std::string, std::vector<std::string>> drawnFirst = {
        {"Form1.Command3", {"Command5", "Command7"}}, {"Form2.Command3", {"Command1", "Command2"}}};
    std::vector<ButtonCase> out;
    for (const ProjectButton& b : projectButtons()) {
        const auto before = drawnFirst.find(std::string(b.form) + "." + b.name);
        out.push_back({b.form, b.name,
                       before == drawnFirst.end() ? std::vector<std::string>{} : before->second});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(AllTen, Buttons, ::testing::ValuesIn(everyButton()), [](const auto& info) {
    return std::string(info.param.form) + "_" + info.param.button;
});

// --- Immediate drawing ----------------------------------------------------------

using Immediate = RunningProgram;

TEST_F(Immediate, TheBallIsSeenRollingWhileItsRoutineRuns) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    click("Form1", "Command4");
    std::set<int> places; // ten pixels wide
    const Watch w = watch("Form1", blank("Form1"), {.during = [&](const QImage& image) {
                              std::string failure = ballShown()(image);
                              if (failure.empty())
                                  places.insert(ballX(image) / 10);
                              return failure;
                          }});
    EXPECT_EQ(w.failure, "") << saved(w.last, "after");
    EXPECT_GE(places.size(), 3u) << "the ball was seen in " << w.during << " of " << w.shots
                                 << " screenshots, at " << places.size() << " places";
}

TEST_F(Immediate, TheSweepClearIsSeenPartWay) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    ASSERT_NO_FATAL_FAILURE(draw("Form1", {"Command1"}));
    const int lines = int(std::floor(SavedWidth / 200));
    // Part-way: the left part is background, the lines to its right all still there.
    const Check partWay = [lines](const QImage& image) -> std::string {
        const std::vector<int> runs = runWidthsAlongRow(image, 100, Blue);
        const int left = int(runs.size());
        if (left == 0 || left == lines)
            return "not part-way";
        int firstRun = 0;
        while ((image.pixel(firstRun, 100) | 0xFF000000u) != qrgbOf(Blue))
            ++firstRun;
        std::vector<double> rest = multiples(200, lines - left + 1, lines);
        return countOther(image, Background, QRect(0, 100, firstRun, 1)) == 0
                   ? check(image, {.at = 100, .color = Blue, .expected = rest})
                   : "left part not background";
    };
    click("Form1", "Command3");
    // Its 4995 lines take a few milliseconds, about what one screenshot takes.
    const Watch w = watch("Form1", blank("Form1"), {.during = partWay, .holdWhileGrabbing = true});
    EXPECT_EQ(w.failure, "") << saved(w.last, "after");
    EXPECT_GT(w.during, 0) << "in " << w.shots << " screenshots none showed the sweep part-way";
}

// --- Not retained -------------------------------------------------------------

struct CoverCase {
    const char* form;
    const char* button;
    QRect cover;      // in the window
    Check stillThere; // of the pattern, outside the cover
    friend void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.form << "." << c.button; }
};

class NotRetained : public RunningProgram, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(NotRetained, ACoveredRegionComesBackAsBackgroundAndTheRestStays) {
    const CoverCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    ASSERT_NO_FATAL_FAILURE(sideBySide());
    ASSERT_NO_FATAL_FAILURE(draw(c.form, {c.button}));
    const QRect onScreen = c.cover.translated(desktop.find(c.form)->geometry.topLeft());
    {
        CoveringWindow cover(onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height());
        const Watch covered = watch(c.form, [&](const QImage& image) -> std::string {
            return countColor(image, Background, c.cover) == 0 ? "" : "not covered yet";
        });
        ASSERT_EQ(covered.failure, "") << saved(covered.last, "covered");
    }
    const Check uncovered = [&](const QImage& image) -> std::string {
        const int other = countOther(image, Background, c.cover);
        return (other ? std::to_string(other) + " pixels of the uncovered region are not "
                                                "background\n"
                      : std::string()) +
               c.stillThere(image);
    };
    const Watch w = watch(c.form, uncovered, {.bound = 5s});
    EXPECT_EQ(w.failure, "") << saved(w.last, "uncovered");
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, NotRetained,
    ::testing::Values(
        CoverCase{"Form1", "Command1", QRect(0, 0, 150, 200),
                  lines({{.at = 100, .color = Blue, .expected = multiples(200, 1, 24), .from = 150},
                         {.at = 210, .color = Blue, .expected = multiples(200, 1, 24)}})},
        CoverCase{"Form2", "Command2", QRect(0, 0, 160, 200), circles(160)}),
    [](const auto& info) { return std::string(info.param.form); });

// --- Queueing -------------------------------------------------------------------

using Queueing = RunningProgram;

TEST_F(Queueing, AClickWhileTheBallRollsRunsOnlyAfterIt) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    click("Form1", "Command4");
    const Watch rolling = watch("Form1", ballShown(), {.bound = 5s, .untilQuiet = false});
    ASSERT_EQ(rolling.failure, "") << saved(rolling.last, "rolling");
    click("Form1", "Command1");
    // Every screenshot from the click on, in order: did it show the ball, any blue?
    std::vector<std::pair<bool, int>> seen;
    const Watch w =
        watch("Form1", verticalHatching(), {.during = [&](const QImage& image) {
                  seen.emplace_back(ballShown()(image).empty(), countColor(image, Blue));
                  return std::string();
              }});
    EXPECT_EQ(w.failure, "") << saved(w.last, "after");
    int lastBall = -1, firstBlue = -1;
    for (int i = 0; i < int(seen.size()); ++i) {
        if (seen[i].first)
            lastBall = i;
        if (seen[i].second && firstBlue < 0)
            firstBlue = i;
    }
    EXPECT_GE(lastBall, 0) << "the ball was not seen after the click: it had already ended";
    EXPECT_GT(firstBlue, lastBall) << "the hatching showed (screenshot " << firstBlue
                                   << ") while the ball still rolled (screenshot " << lastBall
                                   << ", of " << seen.size() << "); " << saved(w.last, "after");
}

// --- Closing --------------------------------------------------------------------

struct CloseCase {
    const char* first;
    const char* other;
    const char* button; // of the other window, still working
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.first << " first"; }
};

class Closing : public RunningProgram, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, OneWindowClosedLeavesTheOtherWorkingAndBothEndTheProgram) {
    const CloseCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    ASSERT_NO_FATAL_FAILURE(sideBySide());
    desktop.close(window(c.first));
    ASSERT_TRUE(desktop.waitUntilGone(c.first, 5s)) << c.first << " did not close";
    ASSERT_TRUE(program->waitUntilQuiet(5s));
    ASSERT_TRUE(program->running()) << "the program ended with " << c.other << " still open";
    ASSERT_TRUE(desktop.find(c.other)) << c.other << " went too";
    ASSERT_NO_FATAL_FAILURE(draw(c.other, {c.button}));
    desktop.close(window(c.other));
    const auto end = program->waitForExit(10s);
    ASSERT_TRUE(end) << "the program still runs with both windows closed";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->status, 0) << program->stderrText();
}

INSTANTIATE_TEST_SUITE_P(Either, Closing,
                         ::testing::Values(CloseCase{"Form1", "Form2", "Command2"},
                                           CloseCase{"Form2", "Form1", "Command1"}),
                         [](const auto& info) { return std::string(info.param.first) + "First"; });

// Another client destroys one window, perhaps while its routine runs: that
// window counts as closed; the other still works, and closing it ends the program.
struct DestroyCase {
    const char* destroyed;
    const char* running; // a button of the destroyed window whose routine runs, or nullptr
    const char* other;
    const char* button; // of the other window, still working
    friend void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.destroyed; }
};

class Destroyed : public RunningProgram, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(Destroyed, AWindowDestroyedByAnotherClientCountsAsClosed) {
    const DestroyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    ASSERT_NO_FATAL_FAILURE(sideBySide());
    if (c.running) {
        click(c.destroyed, c.running);
        const Watch rolling = watch(c.destroyed, ballShown(), {.bound = 5s, .untilQuiet = false});
        ASSERT_EQ(rolling.failure, "") << saved(rolling.last, "rolling");
    }
    desktop.destroy(window(c.destroyed));
    ASSERT_TRUE(desktop.waitUntilGone(c.destroyed, 5s));
    ASSERT_TRUE(program->waitUntilQuiet(10s));
    ASSERT_TRUE(program->running()) << "the program ended with " << c.other << " still open";
    ASSERT_NO_FATAL_FAILURE(draw(c.other, {c.button}));
    desktop.close(window(c.other));
    const auto end = program->waitForExit(10s);
    ASSERT_TRUE(end) << "the program still runs with one window destroyed and the other closed";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->status, 0) << program->stderrText();
}

INSTANTIATE_TEST_SUITE_P(
    EitherWindow, Destroyed,
    ::testing::Values(DestroyCase{"Form1", nullptr, "Form2", "Command2"},
                      DestroyCase{"Form2", nullptr, "Form1", "Command1"},
                      // The ball's routine goes on drawing into a window that is gone.
                      DestroyCase{"Form1", "Command4", "Form2", "Command1"}),
    [](const auto& info) {
        return std::string(info.param.destroyed) + (info.param.running ? "WhileItsBallRolls" : "");
    });

// --- Run-time error -------------------------------------------------------------

struct ErrorCase {
    const char* name;
    int failAt; // the call into a window that fails, from 1; start-up makes 5
    const char* form = nullptr;
    const char* button = nullptr;
    int linesLeft = 0;   // vertical hatching lines drawn before the failure
    const char* dismiss; // key for the message, or nullptr: close it
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class RunTimeError : public RunningProgram, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(RunTimeError, ReachesTheUserAsAMessageAndEndsTheProgram) {
    const ErrorCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(LINECIRCLE_FAILING_PATH, {std::to_string(c.failAt)}));
    if (c.button) {
        ASSERT_TRUE(desktop.waitForWindow(c.form, 10s)) << program->stderrText();
        ASSERT_TRUE(program->waitUntilQuiet(10s));
        click(c.form, c.button);
    }
    const auto box = desktop.waitForWindow("linecircle", 10s);
    ASSERT_TRUE(box) << "no message appeared; stderr: " << program->stderrText();
    EXPECT_NE(program->stderrText().find("run-time error"), std::string::npos)
        << "stderr: " << program->stderrText();
    if (c.button) {
        // What was drawn before the failing call stays.
        const Check drawn =
            lines({{.at = 100, .color = Blue, .expected = multiples(200, 1, c.linesLeft)}});
        const QImage shot = desktop.grab(window(c.form));
        EXPECT_EQ(drawn(shot), "") << saved(shot, "drawn");
    }
    EXPECT_TRUE(program->running()) << "the program ended before the message was dismissed";
    if (c.dismiss) {
        ASSERT_TRUE(desktop.waitForFocus(box->id, 5s)) << "the message has no keyboard focus";
        ASSERT_TRUE(program->waitUntilQuiet(5s));
        desktop.press({c.dismiss});
    } else {
        desktop.close(box->id);
    }
    const auto end = program->waitForExit(10s);
    ASSERT_TRUE(end) << "the program still runs after the message was dismissed";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->status, 1) << "stderr: " << program->stderrText();
}

INSTANTIATE_TEST_SUITE_P(
    FailingCall, RunTimeError,
    ::testing::Values(ErrorCase{.name = "ShowAtStartUp", .failAt = 1, .dismiss = "Return"},
                      // The third line of the vertical hatching fails.
                      ErrorCase{.name = "ThirdHatchingLine",
                                .failAt = 5 + 3,
                                .form = "Form1",
                                .button = "Command1",
                                .linesLeft = 2,
                                .dismiss = "Escape"},
                      ErrorCase{.name = "ClosedMessage",
                                .failAt = 5 + 1,
                                .form = "Form1",
                                .button = "Command1",
                                .linesLeft = 0,
                                .dismiss = nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --- No display -----------------------------------------------------------------

struct DisplayCase {
    const char* name;
    enum Server { None, Stopped, EightBit, Stalled, Breaking, Private, Resources } server = None;
    std::vector<std::string> args = {};
    const char* platform = nullptr;        // QT_QPA_PLATFORM
    const char* says = "";                 // part of the line on stderr
    int breakAfter = 0;                    // Breaking: bytes of answers after the setup
    const char* scaleFactor = nullptr;     // QT_SCALE_FACTOR
    const char* resources = "";            // Resources: what a client set for all clients
    const char* displayVariable = nullptr; // DISPLAY, whatever the server
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

class NoDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(NoDisplay, SaysSoInOneLineAndExitsWithoutACoreDump) {
    const DisplayCase& c = GetParam();
    std::optional<std::string> display;
    std::optional<XvfbServer> server;
    // Where a stopped server was: nothing listens there, and no other test's
    // server can take the number meanwhile.
    ReservedDisplay vacant(5000, 5299);
    ListeningDisplay stalled(4700);
    std::optional<BreakingDisplay> breaking;
    if (c.server == DisplayCase::Stopped) {
        ASSERT_FALSE(vacant.display().empty());
        display = vacant.display();
    } else if (c.server == DisplayCase::EightBit) {
        server.emplace("640x480x8");
        ASSERT_TRUE(server->running());
        display = server->display();
    } else if (c.server == DisplayCase::Stalled) {
        ASSERT_FALSE(stalled.display().empty());
        display = stalled.display();
    } else if (c.server == DisplayCase::Breaking) {
        breaking.emplace(c.breakAfter);
        ASSERT_FALSE(breaking->display().empty());
        display = breaking->display();
    } else if (c.server == DisplayCase::Private) {
        display = std::getenv("DISPLAY");
    } else if (c.server == DisplayCase::Resources) {
        server.emplace();
        ASSERT_TRUE(server->running());
        display = server->display();
        Desktop(*display).setResources(c.resources);
    }
    // No Wayland either: the session has only what the case gives it.
    std::map<std::string, std::optional<std::string>> env{
        {"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    if (c.platform)
        env["QT_QPA_PLATFORM"] = c.platform;
    if (c.scaleFactor)
        env["QT_SCALE_FACTOR"] = c.scaleFactor;
    if (c.displayVariable)
        env["DISPLAY"] = c.displayVariable;
    ProgramProcess program(LINECIRCLE_PATH, c.args, env);
    const auto end = program.waitForExit(15s);
    ASSERT_TRUE(end) << "the program still runs with no display";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->status, 2);
    const std::string err = program.stderrText();
    EXPECT_TRUE(err.size() > 1 && err.back() == '\n' &&
                std::count(err.begin(), err.end(), '\n') == 1)
        << "expected one line on stderr, saw: \"" << err << "\"";
    EXPECT_TRUE(
        std::all_of(err.begin(), err.end() - 1, [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
        << "raw control or non-ASCII bytes: " << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Unreachable, NoDisplay,
    ::testing::Values(
        DisplayCase{"StoppedServer", DisplayCase::Stopped, {}, nullptr, "cannot connect"},
        // With no choice made, either window system would do: both variables named.
        DisplayCase{"DisplayUnset",
                    DisplayCase::None,
                    {},
                    nullptr,
                    "neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set"},
        // Platform names are compared as the toolkit compares them.
        DisplayCase{"PlatformOptionInCapitals", DisplayCase::None, {"-platform", "XCB"}},
        DisplayCase{"PlatformVariableInCapitals", DisplayCase::None, {}, "XCB"},
        DisplayCase{"PlatformOptionWithoutName", DisplayCase::None, {"-platform"}},
        DisplayCase{"EightBitDepth", DisplayCase::EightBit, {}, nullptr, "colour depth"},
        DisplayCase{"ServerThatNeverAnswers", DisplayCase::Stalled, {}, nullptr, "does not answer"},
        // A server that goes away between our look at it and the toolkit's own
        // connection: Xlib sees it while it connects, the toolkit's keyboard
        // set-up or its check of the screens later on. The toolkit's message
        // that made the start fail is the line's reason.
        DisplayCase{.name = "ServerGoneInTheSetup",
                    .server = DisplayCase::Breaking,
                    .says = "failed while the program started",
                    .breakAfter = 0},
        DisplayCase{.name = "ServerGoneWhileTheScreensAreRead",
                    .server = DisplayCase::Breaking,
                    .says = "failed while the program started: 'The X11 connection broke: I/O "
                            "error (code 1)'\n",
                    .breakAfter = 5500},
        DisplayCase{.name = "ServerGoneWhileTheKeyboardIsRead",
                    .server = DisplayCase::Breaking,
                    .says = "failed while the program started: 'failed to get core keyboard "
                            "device info'\n",
                    .breakAfter = 8000},
        DisplayCase{.name = "ServerGoneWhileTheKeymapIsRead",
                    .server = DisplayCase::Breaking,
                    .says = "failed while the program started: 'failed to compile a keymap'\n",
                    .breakAfter = 16000},
        // Scaled past what a window can show: 33300 x 25800 pixels.
        DisplayCase{.name = "ScaleFactor100",
                    .server = DisplayCase::Private,
                    .says = "makes a window 33300 x 25800 pixels",
                    .scaleFactor = "100"},
        DisplayCase{.name = "FontResolution9600",
                    .server = DisplayCase::Resources,
                    .says = "makes a window 33300 x 25800 pixels",
                    .resources = "Xft.dpi:\t9600\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every scale that is no finite number above 0 is refused before the toolkit
// starts (at 0 it makes no window, at -1 a window 65376 pixels a side); one
// that leaves a window less than a pixel once the screen is known. Each names
// the scale.
INSTANTIATE_TEST_SUITE_P(
    Scale, NoDisplay,
    ::testing::Values(
        DisplayCase{.name = "Zero",
                    .server = DisplayCase::Private,
                    .says = "QT_SCALE_FACTOR='0' is not a finite number above 0",
                    .scaleFactor = "0"},
        DisplayCase{.name = "NegativeZero",
                    .server = DisplayCase::Private,
                    .says = "QT_SCALE_FACTOR='-0' is not",
                    .scaleFactor = "-0"},
        DisplayCase{.name = "Negative",
                    .server = DisplayCase::Private,
                    .says = "QT_SCALE_FACTOR='-1' is not",
                    .scaleFactor = "-1"},
        DisplayCase{.name = "ZeroWithSpaces",
                    .server = DisplayCase::Private,
                    .says = "QT_SCALE_FACTOR=' 0 ' is not",
                    .scaleFactor = " 0 "},
        DisplayCase{.name = "NotANumber",
                    .server = DisplayCase::Private,
                    .says = "QT_SCALE_FACTOR='nan' is not",
                    .scaleFactor = "nan"},
        DisplayCase{.name = "Infinite",
                    .server = DisplayCase::Private,
                    .says = "QT_SCALE_FACTOR='inf' is not",
                    .scaleFactor = "inf"},
        DisplayCase{.name = "NegativeInfinite",
                    .server = DisplayCase::Private,
                    .says = "QT_SCALE_FACTOR='-inf' is not",
                    .scaleFactor = "-inf"},
        DisplayCase{.name = "OneThousandth",
                    .server = DisplayCase::Private,
                    .says = "device pixel ratio 0.001) makes a window 0.333 x 0.258 pixels, less "
                            "than one pixel",
                    .scaleFactor = "0.001"},
        DisplayCase{.name = "TooSmallForAPixel",
                    .server = DisplayCase::Private,
                    .says = "device pixel ratio 1e-300) makes a window",
                    .scaleFactor = "1e-300"},
        DisplayCase{.name = "OneBillion",
                    .server = DisplayCase::Private,
                    .says = "device pixel ratio 1e+09) makes a window 333000000000 x 258000000000 "
                            "pixels, more than can be shown",
                    .scaleFactor = "1e9"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names from the environment and the command line reach the message quoted,
// control bytes escaped, cut short: one line, nothing sent raw to the terminal.
INSTANTIATE_TEST_SUITE_P(
    Names, NoDisplay,
    ::testing::Values(
        DisplayCase{.name = "DisplayWithANewline",
                    .says = "cannot connect to the X display 'a\\x0Ab:0'\n",
                    .displayVariable = "a\nb:0"},
        DisplayCase{.name = "DisplayWithAnEscapeSequence",
                    .says = "cannot connect to the X display '\\x1B]0;owned\\x07:0'\n",
                    .displayVariable = "\x1b]0;owned\x07:0"},
        DisplayCase{.name = "DisplayOptionWithATab",
                    .args = {"-display", "x\ty:9"},
                    .says = "cannot connect to the X display 'x\\x09y:9'\n"},
        DisplayCase{.name = "LongDisplay",
                    .says = "cannot connect to the X display "
                            "'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb'... "
                            "(294 bytes)\n",
                    .displayVariable =
                        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                        "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                        ":0"},
        DisplayCase{.name = "UnknownPlatformWithControlBytes",
                    .platform = "no\x1b[2Jsuch",
                    .says = "the platform 'no\\x1B[2jsuch' could not start: 'Could not find the "
                            "Qt platform plugin \"no\\x1B[2jsuch\" in \"\"'\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A screen scaled so far that a window's image would pass its bound (16 x 333
// x 258 pixels, 22 million) is drawn at a lower resolution: the hatching's 24
// lines still stand 200 twips apart, about 32 pixels wide.
TEST(ScaledScreen, PastTheImageBoundTheProgramStillDrawsAtALowerResolution) {
    constexpr int Scale = 16;
    XvfbServer big("5400x4200x24");
    ASSERT_TRUE(big.running());
    Desktop there(big.display());
    ASSERT_TRUE(there.connected());
    ProgramProcess program(LINECIRCLE_PATH, {},
                           {{"DISPLAY", big.display()},
                            {"QT_QPA_PLATFORM", std::nullopt},
                            {"QT_SCALE_FACTOR", std::to_string(Scale)}});
    for (const char* title : {"Form1", "Form2"})
        ASSERT_TRUE(there.waitForWindow(title, 10s)) << title << "; " << program.stderrText();
    const unsigned long form1 = there.find("Form1")->id;
    ASSERT_TRUE(there.waitForFocus(form1, 5s));
    ASSERT_TRUE(program.waitUntilQuiet(10s));
    for (int i = 0; i < 5; ++i)
        there.press({"Tab"});
    there.press({"space"}); // Command1, the vertical hatching
    const int row = 100 * Scale;
    QImage shot;
    for (auto until = Clock::now() + 30s;
         runWidthsAlongRow(shot, row, Blue).size() < 24 && Clock::now() < until;) {
        std::this_thread::sleep_for(200ms);
        shot = there.grab(form1);
    }
    ASSERT_TRUE(program.waitUntilQuiet(30s));
    shot = there.grab(form1);
    ASSERT_EQ(shot.size(), QSize(ClientWidth * Scale, ClientHeight * Scale));
    const std::vector<int> widths = runWidthsAlongRow(shot, row, Blue);
    ASSERT_EQ(widths.size(), 24u) << saved(shot.scaled(shot.size() / 8), "scaled");
    for (int w : widths)
        EXPECT_NEAR(w, 2 * Scale, 2) << "a pen of 2 pixels, scaled";
    int x = 0;
    for (int i = 1; i <= 24; ++i) {
        while ((shot.pixel(x, row) | 0xFF000000u) != qrgbOf(Blue))
            ++x;
        const int start = x;
        while ((shot.pixel(x, row) | 0xFF000000u) == qrgbOf(Blue))
            ++x;
        EXPECT_NEAR((start + x) / 2.0, pixels(200.0 * i) * Scale, Scale) << "line " << i;
    }
    for (const char* title : {"Form1", "Form2"})
        there.close(there.find(title)->id);
    const auto end = program.waitForExit(10s);
    ASSERT_TRUE(end) << "the program still runs with both windows closed";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->status, 0) << program.stderrText();
}

// Qt's -display option names the display; $DISPLAY need not be set at all.
TEST(DisplayOption, TheProgramRunsOnTheDisplayItNames) {
    XvfbServer other;
    ASSERT_TRUE(other.running());
    Desktop there(other.display());
    ASSERT_TRUE(there.connected());
    ProgramProcess program(LINECIRCLE_PATH, {"-display", other.display()},
                           {{"DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}});
    for (const char* title : {"Form1", "Form2"})
        ASSERT_TRUE(there.waitForWindow(title, 10s))
            << title << " did not appear on " << other.display()
            << "; stderr: " << program.stderrText();
    for (const char* title : {"Form1", "Form2"})
        there.close(there.find(title)->id);
    const auto end = program.waitForExit(10s);
    ASSERT_TRUE(end) << "the program still runs with both windows closed";
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, 0) << program.stderrText();
}

} // namespace
} // namespace lc::test
