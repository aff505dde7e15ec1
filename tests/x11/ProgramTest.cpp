// The built program, started as a user starts it on a private X server with no
// window manager, and driven only from outside: mouse and keyboard through
// XTEST, the screen read back with XGetImage, windows closed with the message
// a window manager's close button sends.
#include "tests/support/Pixels.h"
#include "tests/x11/Desktop.h"
#include "tests/x11/ProgramProcess.h"
#include "tests/x11/ScreenGrab.h"
#include "tests/x11/XvfbServer.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr Color Background = Color::fromRgb(0xF0, 0xF0, 0xF0);
constexpr Color Blue = Color::fromRgb(0, 0, 0xFF); // Form1's ForeColor
constexpr Color Navy = Color::fromRgb(0, 0, 0x80);
constexpr Color Green = Color::fromRgb(0, 0x80, 0);
constexpr Color Red = Color::fromRgb(0xFF, 0, 0);

// 15 twips a pixel: the designed 5000 x 3870 twips are 333 x 258 whole pixels,
// and the program records 4995 x 3870 twips at load.
constexpr double TwipsPerPixel = 15;
constexpr int ClientWidth = 333;
constexpr int ClientHeight = 258;
constexpr double SavedWidth = 4995;
constexpr double SavedHeight = 3870;
constexpr int ButtonRowTop = 232; // 3480 twips
constexpr QPoint Form2Aside(400, 0);

double pixels(double twips) {
    return twips / TwipsPerPixel;
}
double twipsAt(int pixel) {
    return (pixel + 0.5) * TwipsPerPixel;
}

struct Button {
    const char* form;
    const char* name;
    int left, top, width; // twips; every button is 370 high
    int tabIndex;
};
constexpr int ButtonHeight = 370;

constexpr Button Layout[] = {
    {"Form1", "Command1", 4080, 3480, 940, 5}, {"Form1", "Command2", 3120, 3480, 970, 6},
    {"Form1", "Command3", 1680, 3480, 730, 0}, {"Form1", "Command4", 2400, 3480, 730, 1},
    {"Form1", "Command5", 840, 3480, 850, 2},  {"Form1", "Command6", 0, 3480, 820, 3},
    {"Form1", "Command7", 2880, 240, 850, 4},  {"Form2", "Command1", 4080, 3480, 970, 0},
    {"Form2", "Command2", 0, 3480, 850, 1},    {"Form2", "Command3", 2280, 3480, 850, 2},
};

const Button& buttonOf(const std::string& form, const std::string& name) {
    for (const Button& b : Layout)
        if (form == b.form && name == b.name)
            return b;
    throw std::invalid_argument("no button " + form + "." + name);
}

QPoint centreOf(const Button& b) {
    return QPoint(int(pixels(b.left + b.width / 2.0)), int(pixels(b.top + ButtonHeight / 2.0)));
}

// The window's pixels with its buttons (and a pixel round them) painted over
// in the background colour: what the patterns and clears are judged on.
QImage withoutButtons(const QImage& image, const std::string& form) {
    QImage out = image.copy();
    QPainter p(&out);
    for (const Button& b : Layout)
        if (form == b.form)
            p.fillRect(QRect(QPoint(int(std::floor(pixels(b.left))) - 1,
                                    int(std::floor(pixels(b.top))) - 1),
                             QPoint(int(std::ceil(pixels(b.left + b.width))) + 1,
                                    int(std::ceil(pixels(b.top + ButtonHeight))) + 1)),
                       QColor::fromRgb(Background.rgb()));
    return out;
}

std::string hex(Color c) {
    char s[8];
    std::snprintf(s, sizeof s, "%06X", c.rgb() & 0xFFFFFF);
    return s;
}

// --- What a pattern looks like ------------------------------------------------

// Where the figures of a pattern cross one row (or column) of pixels, in one colour.
struct Probe {
    bool column = false;
    int at = 0;
    Color color;
    std::vector<double> expected; // pixel positions along the line
    int from = 0, to = -1;        // the part of the line looked at; -1: to its end
};

// Empty when the image passes, else what was expected and what was seen.
using Check = std::function<std::string(const QImage&)>;

std::string describe(const std::vector<double>& positions) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << positions.size() << " at";
    for (double p : positions)
        s << ' ' << p;
    return s.str();
}

std::string check(const QImage& image, const Probe& p) {
    constexpr double Tolerance = 1.6, Margin = 3;
    const int length = p.column ? image.height() : image.width();
    const int to = p.to < 0 ? length : std::min(p.to, length);
    std::vector<double> seen;
    int start = -1;
    for (int i = p.from; i <= to; ++i) {
        const bool on = i < to && (image.pixel(p.column ? p.at : i, p.column ? i : p.at) |
                                   0xFF000000u) == p.color.rgb();
        if (on && start < 0)
            start = i;
        if (!on && start >= 0) {
            seen.push_back((start + i) / 2.0);
            start = -1;
        }
    }
    // Figures that touch the ends of the part looked at may or may not show:
    // there an expected crossing is optional, and a seen one is not judged.
    const auto within = [&](double x, double m) { return x >= p.from + m && x <= to - m; };
    std::erase_if(seen, [&](double x) { return !within(x, Margin); });
    std::vector<double> expected;
    for (double x : p.expected)
        if (within(x, Margin - Tolerance))
            expected.push_back(x);
    std::sort(expected.begin(), expected.end());
    // Figures closer than the pen is wide show as one.
    std::vector<double> merged;
    for (double x : expected)
        if (!merged.empty() && x - merged.back() < 4)
            merged.back() = (merged.back() + x) / 2;
        else
            merged.push_back(x);
    bool ok = true;
    std::size_t i = 0, j = 0;
    while (ok && (i < merged.size() || j < seen.size())) {
        if (i < merged.size() && j < seen.size() && std::abs(merged[i] - seen[j]) <= Tolerance) {
            ++i;
            ++j;
        } else if (i < merged.size() && (j == seen.size() || merged[i] < seen[j])) {
            ok = !within(merged[i++], Margin + Tolerance);
        } else {
            ok = false;
        }
    }
    if (ok)
        return {};
    std::ostringstream s;
    s << (p.column ? "column " : "row ") << p.at << " (" << p.from << ".." << to << "), colour "
      << hex(p.color) << ": expected crossings " << describe(merged) << "; seen " << describe(seen);
    return s.str();
}

Check lines(const std::vector<Probe>& probes) {
    return [probes](const QImage& image) {
        std::string out;
        for (const Probe& p : probes)
            if (std::string f = check(image, p); !f.empty())
                out += f + "\n";
        return out;
    };
}

Check blank(const std::string& form) {
    return [form](const QImage& image) -> std::string {
        const int other = countOther(withoutButtons(image, form), Background);
        if (other == 0)
            return {};
        return "expected only background " + hex(Background) + " outside the buttons; " +
               std::to_string(other) + " other pixels";
    };
}

std::vector<double> multiples(double step, int first, int last) {
    std::vector<double> out;
    for (int i = first; i <= last; ++i)
        out.push_back(pixels(step * i));
    return out;
}

// Vertical lines 200 twips apart: 24 of them in 4995 twips.
Check verticalHatching() {
    const int n = int(std::floor(SavedWidth / 200));
    std::vector<Probe> probes;
    for (int row : {10, 100, 220})
        probes.push_back({.at = row, .color = Blue, .expected = multiples(200, 1, n)});
    return lines(probes);
}

Check horizontalHatching() {
    const int n = int(std::floor(SavedHeight / 200));
    std::vector<Probe> probes;
    for (int column : {50, 300})
        probes.push_back({.column = true,
                          .at = column,
                          .color = Blue,
                          .expected = multiples(200, 1, n),
                          .to = ButtonRowTop});
    probes.push_back({.at = 100, .color = Blue}); // between two lines
    return lines(probes);
}

// 34 parallel navy lines, line i from (200i - H/2, 0) to (200i, H) (left) or
// from (200i - H/2, H) to (200i, 0) (right).
Check diagonals(bool left) {
    const int n = int(std::floor((SavedWidth + SavedHeight / 2) / 200));
    std::vector<Probe> probes;
    for (int row : {10, 100, 200}) {
        Probe p{.at = row, .color = Navy};
        const double y = twipsAt(row);
        for (int i = 1; i <= n; ++i)
            p.expected.push_back(
                pixels(left ? 200.0 * i - SavedHeight / 2 + y / 2 : 200.0 * i - y / 2));
        probes.push_back(p);
    }
    return lines(probes);
}

// 34 lines in ForeColor from (W/2, 100) to (150k, H - 300).
Check fan() {
    const int n = int(std::floor(SavedWidth / 150));
    const double apexX = SavedWidth / 2, apexY = 100, endY = SavedHeight - 300;
    std::vector<Probe> probes;
    for (int row : {150, 225}) {
        Probe p{.at = row, .color = Blue};
        const double t = (twipsAt(row) - apexY) / (endY - apexY);
        for (int k = 0; k <= n; ++k)
            p.expected.push_back(pixels(apexX + (150.0 * k - apexX) * t));
        probes.push_back(p);
    }
    return lines(probes);
}

// 13 green outlines with corners (150i, 150i) and (W - 150i, H - 150i).
Check rectangles() {
    Probe row{.at = 65, .color = Green};
    Probe column{.column = true, .at = 166, .color = Green, .to = ButtonRowTop};
    const double y = twipsAt(row.at), x = twipsAt(column.at);
    for (int i = 1; i <= 13; ++i) {
        const double a = 150.0 * i, right = SavedWidth - a, bottom = SavedHeight - a;
        if (y >= std::min(a, bottom) && y <= std::max(a, bottom)) {
            row.expected.push_back(pixels(a));
            row.expected.push_back(pixels(right));
        }
        if (x >= std::min(a, right) && x <= std::max(a, right)) {
            column.expected.push_back(pixels(a));
            column.expected.push_back(pixels(bottom));
        }
    }
    return lines({row, column});
}

// 13 red circles about (W/2, H/2), radii 150 to 1950; across the centre row
// only from `from` on.
Check circles(int from = 0) {
    const double cx = SavedWidth / 2, cy = SavedHeight / 2;
    std::vector<Probe> probes{{.at = 129, .color = Red, .from = from}, {.at = 220, .color = Red}};
    Probe column{.column = true, .at = 250, .color = Red, .to = ButtonRowTop};
    for (int i = 1; i <= 13; ++i) {
        const double r = 150.0 * i;
        for (Probe& p : probes) {
            const double dy = twipsAt(p.at) - cy;
            if (std::abs(dy) < r) {
                p.expected.push_back(pixels(cx - std::sqrt(r * r - dy * dy)));
                p.expected.push_back(pixels(cx + std::sqrt(r * r - dy * dy)));
            }
        }
        const double dx = twipsAt(column.at) - cx;
        if (std::abs(dx) < r) {
            column.expected.push_back(pixels(cy - std::sqrt(r * r - dx * dx)));
            column.expected.push_back(pixels(cy + std::sqrt(r * r - dx * dx)));
        }
    }
    if (from == 0)
        probes.push_back(column);
    return lines(probes);
}

// The green ball, radius 150 twips, on the centre line y = 1935 (129 px).
Check ballShown() {
    return [](const QImage& image) -> std::string {
        const QRect band(0, 129 - 14, ClientWidth, 29);
        const int inBand = countColor(image, Green, band);
        const int all = countColor(image, Green);
        if (inBand > 0 && inBand == all)
            return {};
        return "expected the green ball on the centre line; " + std::to_string(inBand) +
               " green pixels there, " + std::to_string(all - inBand) + " elsewhere";
    };
}

// Where the ball's centre is, from its green pixels.
int ballX(const QImage& image) {
    int sum = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == Green.rgb()) {
                sum += x;
                ++n;
            }
    return n ? sum / n : -1;
}

Check patternOf(const std::string& form, const std::string& button) {
    if (form == "Form1") {
        if (button == "Command1")
            return verticalHatching();
        if (button == "Command2")
            return horizontalHatching();
        if (button == "Command3" || button == "Command4")
            return blank(form);
        if (button == "Command5")
            return diagonals(true);
        if (button == "Command6")
            return diagonals(false);
        if (button == "Command7")
            return fan();
    } else {
        if (button == "Command1")
            return rectangles();
        if (button == "Command2")
            return circles();
        if (button == "Command3")
            return blank(form);
    }
    throw std::invalid_argument("no pattern for " + form + "." + button);
}

std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

std::string saved(const QImage& image, const std::string& what) {
    return "screenshot: " + saveForInspection(image, testName() + "-" + what);
}

// --- The running program ----------------------------------------------------

// What was seen while a window was watched.
struct Watch {
    QImage last;
    std::string failure; // of the final check on `last`, empty when it passed
    int shots = 0;
    int during = 0; // shots for which the `during` check held
    long ticks = 0; // processor time the program used meanwhile
};

class RunningProgram : public ::testing::Test {
protected:
    void start(const std::string& path = LINECIRCLE_PATH,
               const std::vector<std::string>& args = {}) {
        ASSERT_TRUE(desktop.connected());
        // As a user starts it: no Qt platform chosen.
        program.emplace(
            path, args,
            std::map<std::string, std::optional<std::string>>{{"QT_QPA_PLATFORM", std::nullopt}});
        ASSERT_GT(program->pid(), 0);
    }

    void startAndWaitForWindows() {
        ASSERT_NO_FATAL_FAILURE(start());
        for (const char* title : {"Form1", "Form2"})
            ASSERT_TRUE(desktop.waitForWindow(title, 10s))
                << title << " did not appear; stderr: " << program->stderrText();
        ASSERT_TRUE(program->waitUntilQuiet(10s));
    }

    unsigned long window(const std::string& form) {
        const auto w = desktop.find(form);
        return w ? w->id : 0;
    }

    // Form2 starts under Form1; move it beside it to see and click it.
    void sideBySide() {
        desktop.move(window("Form2"), Form2Aside);
        ASSERT_TRUE(desktop.waitForWindow("Form2", 1s)); // still mapped
        const auto moved = [&] { return desktop.find("Form2")->geometry.topLeft() == Form2Aside; };
        for (auto until = Clock::now() + 2s; !moved() && Clock::now() < until;)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(moved());
        program->waitUntilQuiet(5s);
    }

    void click(const std::string& form, const std::string& button) {
        desktop.click(window(form), centreOf(buttonOf(form, button)));
    }

    // Grabs the window until `done` passes on what it shows and (untilQuiet) the
    // program has used no processor time for a while, or until the bound passes.
    Watch watch(const std::string& form, const Check& done, const Check& during = {},
                std::chrono::milliseconds bound = 15s, long minTicks = 0, bool untilQuiet = true) {
        Watch w;
        const unsigned long id = window(form);
        const long startTicks = program->cpuTicks();
        long lastTicks = startTicks;
        auto lastChange = Clock::now();
        const auto deadline = Clock::now() + bound;
        while (true) {
            const long ticks = program->cpuTicks();
            if (ticks != lastTicks) {
                lastTicks = ticks;
                lastChange = Clock::now();
            }
            w.last = desktop.grab(id);
            ++w.shots;
            if (during && !w.last.isNull() && during(w.last).empty())
                ++w.during;
            w.ticks = lastTicks - startTicks;
            w.failure = w.last.isNull() ? "no picture of " + form : done(w.last);
            if (w.ticks < minTicks)
                w.failure += "\nthe program used " + std::to_string(w.ticks) +
                             " ticks of processor time, expected at least " +
                             std::to_string(minTicks);
            const bool quiet =
                !untilQuiet || Clock::now() - lastChange >= 150ms || !program->running();
            if ((w.failure.empty() && quiet) || Clock::now() >= deadline)
                return w;
        }
    }

    // Clicks the buttons in turn, each time waiting for its pattern.
    void draw(const std::string& form, const std::vector<std::string>& buttons) {
        for (const std::string& b : buttons) {
            click(form, b);
            const Watch w = watch(form, patternOf(form, b));
            ASSERT_EQ(w.failure, "")
                << "after " << form << "." << b << "; " << saved(w.last, "prepare");
        }
    }

    Desktop desktop;
    std::optional<ProgramProcess> program;
};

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
    long minTicks = 0;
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
    // The ball leaves nothing behind: it must be seen while it rolls.
    const bool ball = std::string(c.runs) == "Command4";
    for (const auto& chord : c.keys)
        desktop.press(chord);
    const Watch w =
        watch("Form1", patternOf("Form1", c.runs), ball ? ballShown() : Check{}, 15s, c.minTicks);
    EXPECT_EQ(w.failure, "") << saved(w.last, "after");
    if (ball) {
        EXPECT_GT(w.during, 0) << "no green ball seen in " << w.shots << " screenshots";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FromStartUp, Keyboard,
    ::testing::Values(
        // The sweep clear shows nothing on a blank window, but takes some
        // processor time (about 6 ticks; a key press alone takes at most one).
        KeyCase{"SpaceClears", tabsThenSpace(0), "Command3", 3},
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
    const bool ball = std::string(c.form) == "Form1" && std::string(c.button) == "Command4";
    click(c.form, c.button);
    const Watch w = watch(c.form, patternOf(c.form, c.button), ball ? ballShown() : Check{});
    EXPECT_EQ(w.failure, "") << saved(w.last, "after");
    if (ball) {
        EXPECT_GT(w.during, 0) << "no green ball seen in " << w.shots << " screenshots";
    }
    // Each window draws on itself alone.
    const std::string other = std::string(c.form) == "Form1" ? "Form2" : "Form1";
    const QImage otherShot = desktop.grab(window(other));
    EXPECT_EQ(blank(other)(otherShot), "") << other << "; " << saved(otherShot, other);
}

INSTANTIATE_TEST_SUITE_P(
    AllTen, Buttons,
    ::testing::Values(ButtonCase{"Form1", "Command1"}, ButtonCase{"Form1", "Command2"},
                      ButtonCase{"Form1", "Command3", {"Command5", "Command7"}},
                      ButtonCase{"Form1", "Command4"}, ButtonCase{"Form1", "Command5"},
                      ButtonCase{"Form1", "Command6"}, ButtonCase{"Form1", "Command7"},
                      ButtonCase{"Form2", "Command1"}, ButtonCase{"Form2", "Command2"},
                      ButtonCase{"Form2", "Command3", {"Command1", "Command2"}}),
    [](const auto& info) { return std::string(info.param.form) + "_" + info.param.button; });

// --- Immediate drawing ----------------------------------------------------------

using Immediate = RunningProgram;

TEST_F(Immediate, TheBallIsSeenRollingWhileItsRoutineRuns) {
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    click("Form1", "Command4");
    std::set<int> places; // ten pixels wide
    const Watch w = watch("Form1", blank("Form1"), [&](const QImage& image) {
        std::string failure = ballShown()(image);
        if (failure.empty())
            places.insert(ballX(image) / 10);
        return failure;
    });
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
        while ((image.pixel(firstRun, 100) | 0xFF000000u) != Blue.rgb())
            ++firstRun;
        std::vector<double> rest = multiples(200, lines - left + 1, lines);
        return countOther(image, Background, QRect(0, 100, firstRun, 1)) == 0
                   ? check(image, {.at = 100, .color = Blue, .expected = rest})
                   : "left part not background";
    };
    click("Form1", "Command3");
    const Watch w = watch("Form1", blank("Form1"), partWay);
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
    const Watch w = watch(c.form, uncovered, {}, 5s);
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
    const Watch rolling = watch("Form1", ballShown(), {}, 5s, 0, false);
    ASSERT_EQ(rolling.failure, "") << saved(rolling.last, "rolling");
    click("Form1", "Command1");
    // Every screenshot from the click on, in order: did it show the ball, any blue?
    std::vector<std::pair<bool, int>> seen;
    const Watch w = watch("Form1", verticalHatching(), [&](const QImage& image) {
        seen.emplace_back(ballShown()(image).empty(), countColor(image, Blue));
        return std::string();
    });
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
    enum Server { None, Stopped, EightBit, Stalled, Breaking } server = None;
    std::vector<std::string> args = {};
    const char* platform = nullptr; // QT_QPA_PLATFORM
    const char* says = "";          // part of the line on stderr
    int breakAfter = 0;             // Breaking: bytes of answers after the setup
    friend void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }
};

// A display number of our own, far above those Xvfb -displayfd picks (the
// lowest free), with no lock file and no socket of any server on it. Its
// abstract socket name is bound by us, so that no server can take the number
// while the test runs.
class ReservedDisplay {
public:
    ReservedDisplay(int first, int last) {
        const int count = last - first + 1;
        for (int i = 0; i < count && display_.empty(); ++i) {
            const int n = first + (getpid() + i) % count;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(path.c_str(), F_OK) == 0 ||
                access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0)
                continue;
            abstract_ = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::memcpy(a.sun_path + 1, path.data(), path.size());
            if (bind(abstract_, reinterpret_cast<sockaddr*>(&a),
                     socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0) {
                display_ = ":" + std::to_string(n);
                path_ = path;
            } else {
                close(abstract_);
                abstract_ = -1;
            }
        }
    }
    ~ReservedDisplay() {
        if (abstract_ >= 0)
            close(abstract_);
    }
    ReservedDisplay(const ReservedDisplay&) = delete;
    ReservedDisplay& operator=(const ReservedDisplay&) = delete;
    const std::string& display() const { return display_; } // empty when none was free
    const std::string& socketPath() const { return path_; }

private:
    int abstract_ = -1; // bound, never listening: a connection there is refused
    std::string display_, path_;
};

// A display whose server accepts connections on its socket file; the caller
// answers them, or (a stalled server) never does.
class ListeningDisplay {
public:
    explicit ListeningDisplay(int first) : reserved_(first, first + 299) {
        if (reserved_.display().empty())
            return;
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", reserved_.socketPath().c_str());
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 4) == 0) {
            display_ = reserved_.display();
        } else {
            close(fd_);
            fd_ = -1;
        }
    }
    ~ListeningDisplay() {
        if (fd_ >= 0)
            close(fd_);
        if (!display_.empty())
            unlink(reserved_.socketPath().c_str());
    }
    ListeningDisplay(const ListeningDisplay&) = delete;
    ListeningDisplay& operator=(const ListeningDisplay&) = delete;
    const std::string& display() const { return display_; }
    int socket() const { return fd_; }

private:
    ReservedDisplay reserved_;
    int fd_ = -1;
    std::string display_;
};

// A server that goes away just after a client connects: every connection is
// relayed to the real server (the test's $DISPLAY) until its setup and then
// `after` more bytes of its answers have passed, and is then closed. Which
// step of the toolkit's start meets the end depends on `after`.
class BreakingDisplay {
public:
    explicit BreakingDisplay(int after) : listening_(5300) {
        if (!listening_.display().empty() && pipe(stop_) == 0)
            thread_ = std::thread([this, after] { serve(after); });
    }
    ~BreakingDisplay() {
        if (thread_.joinable()) {
            close(stop_[1]);
            thread_.join();
            close(stop_[0]);
        }
    }
    const std::string& display() const { return listening_.display(); }

private:
    void serve(int after) {
        while (true) {
            pollfd p[2] = {{listening_.socket(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(p, 2, -1) < 0 || p[1].revents)
                return;
            const int client = accept(listening_.socket(), nullptr, nullptr);
            if (client >= 0 && !relay(client, after))
                return;
        }
    }

    // False when told to stop.
    bool relay(int client, int after) {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "/tmp/.X11-unix/X%s",
                      std::getenv("DISPLAY") + 1);
        bool stop = false;
        if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            std::string answers; // from the server, as far as the setup's header
            long limit = -1, passed = 0;
            while (limit < 0 || passed < limit) {
                pollfd p[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (poll(p, 3, -1) < 0 || p[2].revents) {
                    stop = true;
                    break;
                }
                char buffer[4096];
                if (p[0].revents) {
                    const ssize_t n = read(client, buffer, sizeof buffer);
                    if (n <= 0 || write(server, buffer, n) != n)
                        break;
                }
                if (p[1].revents) {
                    ssize_t n = read(server, buffer, sizeof buffer);
                    if (n <= 0)
                        break;
                    if (limit < 0) {
                        answers.append(buffer, std::min<std::size_t>(n, 8 - answers.size()));
                        if (answers.size() == 8) // little-endian: the length in words
                            limit = 8 +
                                    4 * (std::uint8_t(answers[6]) | std::uint8_t(answers[7]) << 8) +
                                    after;
                    }
                    if (limit >= 0)
                        n = std::min<long>(n, limit - passed);
                    if (write(client, buffer, n) != n)
                        break;
                    passed += n;
                }
            }
        }
        close(server);
        close(client);
        return !stop;
    }

    ListeningDisplay listening_;
    int stop_[2] = {-1, -1};
    std::thread thread_;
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
    }
    std::map<std::string, std::optional<std::string>> env{{"DISPLAY", display},
                                                          {"QT_QPA_PLATFORM", std::nullopt}};
    if (c.platform)
        env["QT_QPA_PLATFORM"] = c.platform;
    ProgramProcess program(LINECIRCLE_PATH, c.args, env);
    const auto end = program.waitForExit(15s);
    ASSERT_TRUE(end) << "the program still runs with no display";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->signal;
    EXPECT_EQ(end->status, 2);
    const std::string err = program.stderrText();
    EXPECT_TRUE(err.size() > 1 && err.back() == '\n' &&
                std::count(err.begin(), err.end(), '\n') == 1)
        << "expected one line on stderr, saw: \"" << err << "\"";
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Unreachable, NoDisplay,
    ::testing::Values(
        DisplayCase{"StoppedServer", DisplayCase::Stopped, {}, nullptr, "cannot connect"},
        DisplayCase{"DisplayUnset", DisplayCase::None, {}, nullptr, "cannot connect"},
        // Platform names are compared as the toolkit compares them.
        DisplayCase{"PlatformOptionInCapitals", DisplayCase::None, {"-platform", "XCB"}},
        DisplayCase{"PlatformVariableInCapitals", DisplayCase::None, {}, "XCB"},
        DisplayCase{"PlatformOptionWithoutName", DisplayCase::None, {"-platform"}},
        DisplayCase{"EightBitDepth", DisplayCase::EightBit, {}, nullptr, "colour depth"},
        DisplayCase{"ServerThatNeverAnswers", DisplayCase::Stalled, {}, nullptr, "does not answer"},
        // A server that goes away between our look at it and the toolkit's own
        // connection: Xlib sees it while it connects, the toolkit's keyboard
        // set-up or its check of the screens later on.
        DisplayCase{"ServerGoneInTheSetup",
                    DisplayCase::Breaking,
                    {},
                    nullptr,
                    "failed while the program started",
                    0},
        DisplayCase{"ServerGoneWhileTheScreensAreRead",
                    DisplayCase::Breaking,
                    {},
                    nullptr,
                    "failed while the program started",
                    5500},
        DisplayCase{"ServerGoneWhileTheKeyboardIsRead",
                    DisplayCase::Breaking,
                    {},
                    nullptr,
                    "failed while the program started",
                    8000},
        DisplayCase{"ServerGoneWhileTheKeymapIsRead",
                    DisplayCase::Breaking,
                    {},
                    nullptr,
                    "failed while the program started",
                    16000}),
    [](const auto& info) { return std::string(info.param.name); });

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
