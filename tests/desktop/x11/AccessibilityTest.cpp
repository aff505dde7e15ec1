// The built program as a screen reader finds it over AT-SPI: a private session
// bus for the program and for the reader (SessionBus), the tree read and
// buttons pressed by tests/desktop/support/atspi-client.py, the result judged
// by what the window shows.
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/SessionBus.h"
#include "tests/desktop/x11/RunningProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ScreenReader : public RunningProgram {
protected:
    void SetUp() override {
        if (access(SessionBus::Daemon, X_OK) != 0)
            GTEST_SKIP() << "no " << SessionBus::Daemon;
        ASSERT_TRUE(bus.ready()) << "no session bus";
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        // As when a screen reader runs: the toolkit joins the accessibility bus.
        environment.insert_or_assign("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", std::string("1"));
        // The language from LANG alone.
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment[v] = std::nullopt;
        environment.insert_or_assign("LANG", std::string("C.UTF-8"));
    }

    SessionBus bus;
};

struct LanguageCase {
    const char* name;
    const char* lang;
    // One line for each element, its fields separated by tabs, in the order the reader walks the
    // tree. A frame has no description and ends after its name.
    const char* tree; // what the reader prints: role, name, description
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // bytes of its pointers.
    friend void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }
};

class WhatAReaderHears : public ScreenReader, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(WhatAReaderHears, FramesNamedByCaptionsAndButtonsThatSayWhatTheyDraw) {
    const LanguageCase& c = GetParam();
    environment["LANG"] = c.lang;
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    const auto [tree, ok] = bus.reader("tree");
    ASSERT_TRUE(ok) << tree;
    EXPECT_EQ(tree, c.tree);
}

// The captions are the same Russian words in both cases, being the names of the buttons; the
// descriptions alone follow the language. The function at the end makes the case's name the test's
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Languages, WhatAReaderHears,
    ::testing::Values(
        LanguageCase{"English", "C.UTF-8",
                     "frame\tForm1\n"
                     "push button\tВертШтрих\tDraws vertical hatching\n"
                     "push button\tГоризШтрих\tDraws horizontal hatching\n"
                     "push button\tОчистка\tClears the window with a sweep of lines in the "
                     "background colour\n"
                     "push button\tШарик\tRolls a little ball across the window and back, twice\n"
                     "push button\tЛеваяКосая\tDraws diagonals slanting to the left\n"
                     "push button\tПравКосая\tDraws diagonals slanting to the right\n"
                     "push button\tВеер\tDraws a fan of lines\n"
                     "frame\tForm2\n"
                     "push button\tПрямоуг.\tDraws nested rectangles\n"
                     "push button\tКруги\tDraws concentric circles\n"
                     "push button\tОчистить\tClears the window with one filled box\n"},
        LanguageCase{"Russian", "ru_RU.UTF-8",
                     "frame\tForm1\n"
                     "push button\tВертШтрих\tРисует вертикальную штриховку\n"
                     "push button\tГоризШтрих\tРисует горизонтальную штриховку\n"
                     "push button\tОчистка\tОчищает окно, проводя по нему линии цвета фона\n"
                     "push button\tШарик\tДважды прокатывает шарик по окну туда и обратно\n"
                     "push button\tЛеваяКосая\tРисует косые линии с наклоном влево\n"
                     "push button\tПравКосая\tРисует косые линии с наклоном вправо\n"
                     "push button\tВеер\tРисует веер линий\n"
                     "frame\tForm2\n"
                     "push button\tПрямоуг.\tРисует вложенные прямоугольники\n"
                     "push button\tКруги\tРисует концентрические окружности\n"
                     "push button\tОчистить\tОчищает окно одним закрашенным прямоугольником\n"}),
    [](const auto& info) { return std::string(info.param.name); });

using PressAction = ScreenReader;

TEST_F(PressAction, RunsTheButtonsRoutine) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    const auto [said, ok] = bus.reader("press Form1 Веер");
    ASSERT_TRUE(ok) << said;
    expectPattern("Form1", "Command7");
}

// Pressed while the ball rolls, the hatching runs after it: the ball's
// erasing, which would cut the lines along its track, is over by then.
TEST_F(PressAction, WaitsBehindARunningRoutineLikeAClick) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    click("Form1", "Command4");
    const Watch rolling = watch("Form1", ballShown(), {.bound = 5s, .untilQuiet = false});
    ASSERT_EQ(rolling.failure, "") << saved(rolling.last, "rolling");
    const auto [said, ok] = bus.reader("press Form1 ВертШтрих");
    ASSERT_TRUE(ok) << said;
    const int n = int(SavedWidth / 200);
    const Check hatchingWhole =
        lines({{.at = 129, .color = Blue, .expected = multiples(200, 1, n)},
               {.at = 100, .color = Blue, .expected = multiples(200, 1, n)}});
    const Watch w = watch("Form1", hatchingWhole);
    EXPECT_EQ(w.failure, "") << saved(w.last, "after");
}

// The calls into a window that start-up makes, and that one roll of the ball
// makes at the windows' designed size (linecircle-trace Form1.Command4 lists
// them).
constexpr int StartUpCalls = 5;
constexpr int BallCalls = 3486;

// Three presses of one button with no pause between them are three clicks,
// queued behind the running ball in turn with a click made meanwhile. Which
// call comes when shows it: the program is made to fail the first call after
// four balls, which must be the hatching's first line (merged presses never
// get that far; a click run out of turn fails on a ball's call).
TEST_F(PressAction, EachOfQuickPressesOnOneButtonIsAClickInTurnWithOtherClicks) {
    ASSERT_NO_FATAL_FAILURE(
        start(LINECIRCLE_FAILING_PATH, {std::to_string(StartUpCalls + 4 * BallCalls + 1)}));
    for (const char* title : {"Form1", "Form2"})
        ASSERT_TRUE(desktop.waitForWindow(title, 10s)) << title << " did not appear";
    ASSERT_TRUE(program->waitUntilQuiet(10s));
    click("Form1", "Command4");
    const auto [said, ok] = bus.reader("press Form1 Шарик Шарик Шарик");
    ASSERT_TRUE(ok) << said;
    click("Form1", "Command1");
    const auto box = desktop.waitForWindow("linecircle", 20s);
    ASSERT_TRUE(box) << "no call failed: fewer than four balls rolled; stderr: "
                     << program->stderrText();
    EXPECT_NE(program->stderrText().find("Call failed: Line failed"), std::string::npos)
        << "the failing call was not the hatching's first: " << program->stderrText();
    desktop.close(box->id);
    EXPECT_TRUE(program->waitForExit(10s));
}

// --- Messages in the user's language ------------------------------------------

// The locale as the toolkit reads it, from LANG: no generated system locale
// is needed for it.
struct MessageCase {
    const char* name;
    const char* lang;
    const char* line; // on stderr
    // Holds a backslash followed by the letter n where the message breaks its line, as the reader
    // prints the text with the break escaped. The stderr line above ends in a real newline.
    const char* box;  // the message box's text, as a reader gets it
    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

class RunTimeErrorMessage : public ScreenReader,
                            public ::testing::WithParamInterface<MessageCase> {};

// The first call, Form2's Show at start-up, fails.
TEST_P(RunTimeErrorMessage, SpeaksTheUsersLanguage) {
    const MessageCase& c = GetParam();
    environment.insert_or_assign("LANG", std::string(c.lang));
    ASSERT_NO_FATAL_FAILURE(start(LINECIRCLE_FAILING_PATH, {"1"}));
    const auto box = desktop.waitForWindow("linecircle", 10s);
    ASSERT_TRUE(box) << "no message appeared; stderr: " << program->stderrText();
    const auto [texts, ok] = bus.reader("texts linecircle");
    EXPECT_TRUE(ok) << texts;
    EXPECT_NE(texts.find(c.box), std::string::npos) << texts;
    desktop.close(box->id);
    const auto end = program->waitForExit(10s);
    ASSERT_TRUE(end);
    EXPECT_NE(program->stderrText().find(c.line), std::string::npos) << program->stderrText();
}

// A language without a translation falls back to the English text. "Show failed" stays as it is in
// the Russian case too; the words around it are translated.
INSTANTIATE_TEST_SUITE_P(
    Languages, RunTimeErrorMessage,
    ::testing::Values(MessageCase{"English", "C.UTF-8",
                                  "linecircle: run-time error: Call failed: Show failed\n",
                                  "Run-time error:\\nCall failed: Show failed"},
                      MessageCase{"EnglishForALanguageWithoutTranslation", "de_DE.UTF-8",
                                  "linecircle: run-time error: Call failed: Show failed\n",
                                  "Run-time error:\\nCall failed: Show failed"},
                      MessageCase{"Russian", "ru_RU.UTF-8",
                                  "linecircle: ошибка выполнения: Вызов не выполнен: Show failed\n",
                                  "Ошибка выполнения:\\nВызов не выполнен: Show failed"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LineCase {
    const char* name;
    const char* lang;
    const char* line;
    const char* scale = nullptr;                      // QT_SCALE_FACTOR
    enum { Vacant, Private, Unset } display = Vacant; // a display nobody serves, ours, none
    std::vector<std::string> args = {};
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

// Needs neither the bus nor the desktop of the other fixtures, because the program is expected to
// give up before it shows a window.
class NoDisplayMessage : public ::testing::TestWithParam<LineCase> {};

TEST_P(NoDisplayMessage, SpeaksTheUsersLanguage) {
    const LineCase& c = GetParam();
    std::optional<std::string> display = ":59999";
    if (c.display == LineCase::Private)
        display = std::getenv("DISPLAY");
    if (c.display == LineCase::Unset)
        display = std::nullopt;
    ProgramProcess program(
        LINECIRCLE_PATH, c.args,
        {{"DISPLAY", display},
         {"LANG", c.lang},
         {"LC_ALL", std::nullopt},
         {"LC_MESSAGES", std::nullopt},
         {"LANGUAGE", std::nullopt},
         {"QT_QPA_PLATFORM", std::nullopt},
         {"QT_SCALE_FACTOR", c.scale ? std::optional<std::string>(c.scale) : std::nullopt}});
    const auto end = program.waitForExit(10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 2);
    EXPECT_EQ(program.stderrText(), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, NoDisplayMessage,
    ::testing::Values(
        LineCase{"English", "C.UTF-8", "linecircle: cannot connect to the X display ':59999'\n"},
        LineCase{"Russian", "ru_RU.UTF-8",
                 "linecircle: не удаётся подключиться к X-дисплею ':59999'\n"},
        // Refused before the toolkit starts, and once the screen is known.
        LineCase{.name = "RussianScaleNotANumberAboveZero",
                 .lang = "ru_RU.UTF-8",
                 .line = "linecircle: масштаб QT_SCALE_FACTOR='0' не является конечным числом "
                         "больше 0; окно в таком масштабе показать нельзя\n",
                 .scale = "0"},
        LineCase{.name = "RussianScaleTooLarge",
                 .lang = "ru_RU.UTF-8",
                 .line = "linecircle: при масштабе экрана (96 точек на дюйм, отношение пикселей "
                         "устройства 1e+09) окно выходит размером 333000000000 x 258000000000 "
                         "пикселей, больше, чем можно показать (32767 по стороне, 134217728 "
                         "всего)\n",
                 .scale = "1e9",
                 .display = LineCase::Private},
        LineCase{.name = "RussianScaleTooSmall",
                 .lang = "ru_RU.UTF-8",
                 .line = "linecircle: при масштабе экрана (96 точек на дюйм, отношение пикселей "
                         "устройства 0.001) окно выходит размером 0.333 x 0.258 пикселей, меньше "
                         "одного пикселя по стороне\n",
                 .scale = "0.001",
                 .display = LineCase::Private},
        LineCase{.name = "RussianDisplayUnset",
                 .lang = "ru_RU.UTF-8",
                 .line = "linecircle: не удаётся подключиться к X-дисплею (переменная DISPLAY не "
                         "задана)\n",
                 .display = LineCase::Unset,
                 .args = {"-platform", "xcb"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lc::test
