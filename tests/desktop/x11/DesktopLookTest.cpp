// The built program as the desktop around it shows it: windows in the window
// colour of the desktop's palette, buttons under which the drawing never
// shows, the launcher's startup notification ended once a window is up.
#include "runtime/ButtonLayout.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/x11/RunningProgram.h"
#include "tests/desktop/x11/StartupInfo.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"
#include "tests/support/ProjectButtons.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace lc::test {
namespace {

using namespace std::chrono_literals;

const FormDescription& formNamed(const std::string& name) {
    for (const FormDescription& f : Project().forms)
        if (name == f.name)
            return f;
    throw std::invalid_argument("no window " + name);
}

// Pixels outside the form's buttons (and a pixel round them) that differ.
int differencesOutsideButtons(const QImage& seen, const QImage& model, const std::string& form) {
    QRegion buttons;
    for (const ButtonDescription& b : formNamed(form).buttons)
        buttons += buttonRect(b, TwipMapping(TwipsPerPixel, 1.0)).adjusted(-1, -1, 1, 1);
    return differencesOutside(seen, model, buttons);
}

// --- The desktop's window colour ------------------------------------------------

// A desktop palette, set as a desktop sets it for the programs it starts.
struct PaletteCase {
    const char* name;
    std::map<std::string, std::optional<std::string>> environment;
    const char* kdeColours = nullptr; // a KDE desktop's colour scheme, as in its kdeglobals
    Color background;                 // the window colour the toolkit reads from it
    friend void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }
};

class DesktopPalette : public RunningProgram, public ::testing::WithParamInterface<PaletteCase> {};

// Blank in that colour at start; the fan exactly as the headless run draws it
// on that background; the sweep clear, which paints with the BackColor the
// routine reads, leaves only that colour.
TEST_P(DesktopPalette, WindowsShowItsWindowColourAndClearToIt) {
    const PaletteCase& c = GetParam();
    const BackgroundOfTheTest background(c.background);
    environment = c.environment;
    QTemporaryDir config;
    if (c.kdeColours) {
        ASSERT_TRUE(config.isValid());
        QFile globals(config.filePath(QStringLiteral("kdeglobals")));
        ASSERT_TRUE(globals.open(QIODevice::WriteOnly));
        globals.write(c.kdeColours);
        globals.close();
        environment["XDG_CURRENT_DESKTOP"] = "KDE";
        environment["KDE_SESSION_VERSION"] = "5";
        environment["XDG_CONFIG_HOME"] = config.path().toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    const QImage start = desktop.grab(window("Form1"));
    EXPECT_EQ(blank("Form1")(start), "") << saved(start, "start");

    click("Form1", "Command7");
    const Watch fan = watch("Form1", patternOf("Form1", "Command7").after);
    ASSERT_EQ(fan.failure, "") << saved(fan.last, "fan");
    HeadlessRun model({.unsetBackColor = c.background});
    model.click("Form1", "Command7");
    EXPECT_EQ(differencesOutsideButtons(fan.last, model.image("Form1"), "Form1"), 0)
        << saved(fan.last, "fan");

    click("Form1", "Command3");
    const Watch cleared = watch("Form1", blank("Form1"));
    EXPECT_EQ(cleared.failure, "") << saved(cleared.last, "cleared");
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopPalette,
    ::testing::Values(
        // No theme: the toolkit's own palette.
        PaletteCase{.name = "NoTheme", .background = PlainDesktopBackground},
        // A GTK desktop's dark theme, handed to Qt by its GTK platform theme.
        PaletteCase{
            .name = "GtkDark",
            .environment = {{"GTK_THEME", "Adwaita:dark"}, {"QT_QPA_PLATFORMTHEME", "gtk3"}},
            .background = Color::fromRgb(0x32, 0x32, 0x32)},
        // A KDE desktop's dark colour scheme.
        PaletteCase{.name = "KdeDark",
                    .kdeColours = "[Colors:Window]\nBackgroundNormal=49,54,59\n"
                                  "ForegroundNormal=239,240,241\n"
                                  "[Colors:Button]\nBackgroundNormal=49,54,59\n"
                                  "ForegroundNormal=239,240,241\n",
                    .background = Color::fromRgb(49, 54, 59)},
        // The colour the windows had before they followed the desktop: the
        // pixels are exactly the headless run's with its fixed default.
        PaletteCase{.name = "KdeAsTheFixedDefault",
                    .kdeColours = "[Colors:Window]\nBackgroundNormal=240,240,240\n"
                                  "ForegroundNormal=0,0,0\n"
                                  "[Colors:Button]\nBackgroundNormal=240,240,240\n"
                                  "ForegroundNormal=0,0,0\n",
                    .background = DefaultBackColor}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What shows under the buttons -------------------------------------------------

struct UnderButtonsCase {
    const char* name;
    const char* form;
    std::vector<std::string> draw; // buttons whose patterns cross the buttons
    const char* clear;
    std::vector<Color> drawn; // the colours they draw in
    friend void PrintTo(const UnderButtonsCase& c, std::ostream* os) { *os << c.name; }
};

class UnderButtons : public RunningProgram,
                     public ::testing::WithParamInterface<UnderButtonsCase> {};

// The pointer passes over every button between the drawing and the clear, so
// that each is painted again (its hover look) with the drawing beneath it.
// After the clear no pixel of the drawing shows in the button row, nor in any
// button: their rounded corners show their style over the background.
TEST_P(UnderButtons, AfterAClearNoDrawingShowsBesideOrUnderAButton) {
    const UnderButtonsCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    if (std::string(c.form) == "Form2") {
        ASSERT_NO_FATAL_FAILURE(sideBySide());
    }
    ASSERT_NO_FATAL_FAILURE(draw(c.form, c.draw));
    const QPoint origin = desktop.find(c.form)->geometry.topLeft();
    for (const ButtonDescription& b : formNamed(c.form).buttons) {
        desktop.movePointer(origin + centreOf(buttonOf(c.form, b.name)));
        program->waitUntilQuiet(2s);
    }
    ASSERT_NO_FATAL_FAILURE(draw(c.form, {c.clear}));
    program->waitUntilQuiet(5s);
    const QImage shot = desktop.grab(window(c.form));
    ASSERT_FALSE(shot.isNull());
    const QRect row(0, ButtonRowTop, shot.width(), shot.height() - ButtonRowTop);
    for (const Color colour : c.drawn) {
        EXPECT_EQ(countColor(shot, colour, row), 0) << "in the button row; " << saved(shot, "row");
        for (const ButtonDescription& b : formNamed(c.form).buttons)
            EXPECT_EQ(countColor(shot, colour, buttonRect(b, TwipMapping(TwipsPerPixel, 1.0))), 0)
                << "in " << b.name << "; " << saved(shot, "row");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, UnderButtons,
    ::testing::Values(UnderButtonsCase{"FanThenSweep", "Form1", {"Command7"}, "Command3", {Blue}},
                      UnderButtonsCase{
                          "DiagonalsThenSweep", "Form1", {"Command5"}, "Command3", {Navy}},
                      UnderButtonsCase{"RectanglesAndCirclesThenFilledClear",
                                       "Form2",
                                       {"Command1", "Command2"},
                                       "Command3",
                                       {Green, Red}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Startup notification -------------------------------------------------------

using StartupNotification = RunningProgram;

// A launcher that shows a busy cursor for the entry's StartupNotify=true
// passes the sequence's id; the toolkit ends the sequence (a "remove"
// message on the root window) once, when the first window is shown.
TEST_F(StartupNotification, TheLaunchersSequenceIsRemovedOnceTheWindowsShow) {
    StartupInfoListener listener;
    ASSERT_TRUE(listener.connected());
    const std::string id = "linecircle-test-" + std::to_string(getpid()) + "_TIME0";
    environment["DESKTOP_STARTUP_ID"] = id;
    ASSERT_NO_FATAL_FAILURE(startAndWaitForWindows());
    const std::vector<std::string> messages = listener.messages(5s);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "remove: ID=" + id), 1)
        << messages.size()
        << " messages, the first: " << (messages.empty() ? "none" : messages.front());
}

} // namespace
} // namespace lc::test
