// The built program on a Wayland desktop of the test's own (WestonDesktop),
// started as a user of a Wayland-only session starts it, driven through the
// compositor and judged by the compositor's picture of its windows.
#include "tests/desktop/support/ModelPicture.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/wayland/WestonDesktop.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Env = std::map<std::string, std::optional<std::string>>;

constexpr QSize Client(ClientWidth, ClientHeight);

class WaylandSession : public ::testing::Test {
protected:
    void start(WestonDesktop::Options options = {}) {
        scale_ = options.scale;
        weston_.emplace(options);
        if (weston_->failure().rfind("no /", 0) == 0)
            GTEST_SKIP() << weston_->failure();
        ASSERT_EQ(weston_->failure(), "");
    }

    void TearDown() override {
        program_.reset();
        weston_.reset();
    }

    // Starts the program until both windows lie apart on the output, wholly in
    // sight (the compositor places them at random); finds their client areas.
    bool startWithBothInSight(const Env& env = {}, const std::vector<std::string>& args = {}) {
        Env all = weston_->waylandOnly();
        for (const auto& [name, value] : env)
            all[name] = value;
        for (int attempt = 0; attempt < 12; ++attempt) {
            program_.reset();
            program_.emplace(LINECIRCLE_PATH, args, all);
            std::vector<QPoint> corners;
            QImage shot;
            const auto bothShow = [&] {
                shot = weston_->screen();
                corners = weston_->blankClients(shot);
                return corners.size() == 2;
            };
            // Drawn, then composited: both client areas show on the output
            // (or they lie on top of each other, and the program starts again).
            if (!program_->waitUntilQuiet(10s) || !pollUntil(bothShow, 3s, 100ms))
                continue;
            // Form1 has a button near its top; Form2 has none there.
            const QPoint fan = centreOf(buttonOf("Form1", "Command7")) * scale_;
            const bool firstIsForm1 =
                (shot.pixel(corners[0] + fan) | 0xFF000000u) != qrgbOf(Background);
            corner_["Form1"] = firstIsForm1 ? corners[0] : corners[1];
            corner_["Form2"] = firstIsForm1 ? corners[1] : corners[0];
            // Apart, with room for the decorations.
            const QRect frame1 =
                QRect(corner_["Form1"], Client * scale_).adjusted(-10, -40, 10, 10);
            const QRect frame2 =
                QRect(corner_["Form2"], Client * scale_).adjusted(-10, -40, 10, 10);
            if (!frame1.intersects(frame2))
                return true;
        }
        return false;
    }

    // In output pixels: scale_ of them a logical pixel each way.
    QImage client(const std::string& form) {
        return weston_->screen().copy(QRect(corner_.at(form), Client * scale_));
    }

    void click(const std::string& form, const std::string& button) {
        weston_->click(corner_.at(form) + centreOf(buttonOf(form, button)) * scale_);
    }

    // Empty once the check passes within the bound, else its last complaint.
    std::string waitFor(const std::string& form, const Check& check,
                        std::chrono::milliseconds bound = 20s) {
        std::string complaint;
        if (pollUntil([&] { return (complaint = check(client(form))).empty(); }, bound, 100ms))
            return "";
        return complaint + "; " + saveForInspection(client(form), "wayland-" + form);
    }

    std::optional<WestonDesktop> weston_;
    std::optional<ProgramProcess> program_;
    std::map<std::string, QPoint> corner_;
    int scale_ = 1;
};

// --- Start-up: which window system a session gets -------------------------------

struct StartCase {
    const char* name;
    Env env; // on top of a Wayland-only session's
    std::vector<std::string> args;
    enum { Wayland, X11, NoDisplay } expect;
    const char* message = ""; // on stderr, for NoDisplay
    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

class StartUp : public WaylandSession, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, TheSessionsDisplayIsUsed) {
    const StartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    Env env = c.env;
    for (auto& [name, value] : env)
        if (value == "$X")
            value = weston_->xDisplay();
    switch (c.expect) {
    case StartCase::Wayland:
        ASSERT_TRUE(startWithBothInSight(env, c.args))
            << "no windows on the compositor; " << saveForInspection(weston_->screen(), "start")
            << "; stderr: " << (program_ ? program_->stderrText() : "");
        EXPECT_FALSE(weston_->x().find("Form1")) << "an X window besides";
        break;
    case StartCase::X11: {
        Env all = weston_->waylandOnly();
        for (const auto& [name, value] : env)
            all[name] = value;
        program_.emplace(LINECIRCLE_PATH, c.args, all);
        EXPECT_TRUE(weston_->x().waitForWindow("Form1", 20s)) << program_->stderrText();
        EXPECT_TRUE(weston_->blankClients(weston_->screen()).empty()) << "windows on Wayland too";
        break;
    }
    case StartCase::NoDisplay: {
        Env all = weston_->waylandOnly();
        for (const auto& [name, value] : env)
            all[name] = value;
        program_.emplace(LINECIRCLE_PATH, c.args, all);
        const auto end = program_->waitForExit(20s);
        ASSERT_TRUE(end && end->exited) << "still running, or killed";
        EXPECT_EQ(end->status, 2);
        EXPECT_EQ(program_->stderrText(), c.message);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, StartUp,
    ::testing::Values(StartCase{"WaylandOnly", {}, {}, StartCase::Wayland},
                      // The toolkit's own order: X11 first when both are there.
                      StartCase{"BothDisplays", {{"DISPLAY", "$X"}}, {}, StartCase::X11},
                      StartCase{"BothButPlatformVariable",
                                {{"DISPLAY", "$X"}, {"QT_QPA_PLATFORM", "wayland"}},
                                {},
                                StartCase::Wayland},
                      StartCase{"BothButPlatformOption",
                                {{"DISPLAY", "$X"}},
                                {"-platform", "wayland"},
                                StartCase::Wayland},
                      StartCase{
                          "WaylandOnlyButX11Chosen",
                          {},
                          {"-platform", "xcb"},
                          StartCase::NoDisplay,
                          "linecircle: cannot connect to the X display (DISPLAY is not set)\n"},
                      StartCase{"Neither",
                                {{"WAYLAND_DISPLAY", std::nullopt}},
                                {},
                                StartCase::NoDisplay,
                                "linecircle: no display to start on: neither DISPLAY (X11) nor "
                                "WAYLAND_DISPLAY (Wayland) is set\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What each button draws, read back from the compositor ---------------------

struct PatternCase {
    const char* form;
    const char* button;
    std::vector<const char*> before; // drawn first, so that a clear has something to clear
    friend void PrintTo(const PatternCase& c, std::ostream* os) {
        *os << c.form << "." << c.button;
    }
};

class Patterns : public WaylandSession, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(Patterns, EachButtonDrawsItsPattern) {
    const PatternCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startWithBothInSight()) << saveForInspection(weston_->screen(), "start");
    for (const char* b : c.before) {
        click(c.form, b);
        ASSERT_EQ(waitFor(c.form, patternOf(c.form, b).after), "") << b;
    }
    click(c.form, c.button);
    EXPECT_EQ(waitFor(c.form, patternOf(c.form, c.button).after), "")
        << "stderr: " << program_->stderrText();
    const std::string other = std::string(c.form) == "Form1" ? "Form2" : "Form1";
    EXPECT_EQ(blank(other)(client(other)), "") << other;
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Patterns,
    ::testing::Values(PatternCase{"Form1", "Command1"}, PatternCase{"Form1", "Command2"},
                      PatternCase{"Form1", "Command3", {"Command5", "Command7"}},
                      PatternCase{"Form1", "Command5"}, PatternCase{"Form1", "Command6"},
                      PatternCase{"Form1", "Command7"}, PatternCase{"Form2", "Command1"},
                      PatternCase{"Form2", "Command2"},
                      PatternCase{"Form2", "Command3", {"Command1", "Command2"}}),
    [](const auto& info) { return std::string(info.param.form) + "_" + info.param.button; });

// --- An output of scale 2 ------------------------------------------------------

// The picture one logical pixel a point: the top-left device pixel of each
// scale x scale square.
QImage logical(const QImage& device, int scale) {
    QImage out(device.width() / scale, device.height() / scale, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, device.pixel(x * scale, y * scale));
    return out;
}

// Crisp: no colour in the device picture's rows clear of the buttons that its
// logical picture lacks there (a picture scaled up by the compositor's filter
// blends neighbours).
std::string crisp(const QImage& device, int scale, int firstClearRow) {
    const int lastClearRow = ButtonRowTop * scale;
    std::set<QRgb> seen;
    const QImage small = logical(device, scale);
    for (int y = firstClearRow / scale; y < lastClearRow / scale; ++y)
        for (int x = 0; x < small.width(); ++x)
            seen.insert(small.pixel(x, y) | 0xFF000000u);
    for (int y = firstClearRow; y < lastClearRow; ++y)
        for (int x = 0; x < device.width(); ++x)
            if (!seen.count(device.pixel(x, y) | 0xFF000000u))
                return "a blended colour at device pixel (" + std::to_string(x) + ", " +
                       std::to_string(y) + ")";
    return "";
}

class ScaledOutput : public WaylandSession, public ::testing::WithParamInterface<PatternCase> {};

// Weston's output at scale 2: the windows' buffers at twice the resolution,
// the figures where the design puts them and drawn at device resolution.
TEST_P(ScaledOutput, FiguresAreInPlaceAndCrisp) {
    const PatternCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start({.scale = 2}));
    ASSERT_TRUE(startWithBothInSight()) << saveForInspection(weston_->screen(), "start-at-2");
    click(c.form, c.button);
    const Check after = patternOf(c.form, c.button).after;
    // Device rows clear of the buttons: Form1's below Command7 (610 twips).
    const int firstClearRow = std::string(c.form) == "Form1" ? 90 : 0;
    const Check inPlace = [&](const QImage& device) {
        std::string complaint = after(logical(device, 2));
        return complaint.empty() ? crisp(device, 2, firstClearRow) : complaint;
    };
    EXPECT_EQ(waitFor(c.form, inPlace), "") << "stderr: " << program_->stderrText();
    if (std::string(c.form) == "Form1" && std::string(c.button) == "Command1") {
        // The lines, 2 logical pixels wide, 4 device pixels wide on every row.
        const QImage device = client("Form1");
        for (int y : {90, 200, 300, 450})
            EXPECT_EQ(runWidthsAlongRow(device, y, Blue), std::vector<int>(24, 4))
                << "row " << y << "; " << saveForInspection(device, "hatching-at-2");
    }
}

// Figures of straight lines: at device resolution a circle's pixels differ
// from its logical picture's by one, legitimately.
INSTANTIATE_TEST_SUITE_P(Scale2, ScaledOutput,
                         ::testing::Values(PatternCase{"Form1", "Command1"},
                                           PatternCase{"Form1", "Command6"},
                                           PatternCase{"Form2", "Command1"}),
                         [](const auto& info) {
                             return std::string(info.param.form) + "_" + info.param.button;
                         });

// --- A compositor late with its frame callbacks ----------------------------------

// A stalled compositor: 100 ms without a frame callback and the toolkit calls
// the window unexposed; the figures must show all the same: at once on our
// own surface, once callbacks flow again where the build has only the
// toolkit's repaint (its backing store waits for them), and never lost.
TEST_F(WaylandSession, FiguresDrawnWhileFrameCallbacksAreHeldBackShow) {
    ASSERT_NO_FATAL_FAILURE(start({.proxy = true}));
    ASSERT_TRUE(startWithBothInSight()) << saveForInspection(weston_->screen(), "start");
    weston_->proxy()->hold(true);
    // The pressed button's repaint asks for a frame, which is held; the sweep
    // leaves the window as it was. Quiet after that, the program has seen the
    // toolkit's 100 ms pass: its timer fires at the latest once the sweep ends.
    click("Form1", "Command3");
    ASSERT_TRUE(pollUntil([&] { return weston_->proxy()->heldSoFar() > 0; }, 10s))
        << "the proxy held nothing back";
    ASSERT_TRUE(program_->waitUntilQuiet(10s));
    click("Form1", "Command2");
    const Check hatching = modelPixels("Form1", {"Form1.Command3", "Form1.Command2"});
    if (LINECIRCLE_NATIVE_WAYLAND)
        EXPECT_EQ(waitFor("Form1", hatching, 10s), "") << "while frame callbacks are held";
    else
        EXPECT_TRUE(program_->waitUntilQuiet(10s)) << "the hatching did not end";
    weston_->proxy()->hold(false);
    // The held callbacks handled: whatever repaint they bring has come.
    EXPECT_TRUE(program_->waitUntilQuiet(10s));
    EXPECT_EQ(waitFor("Form1", hatching, 10s), "") << "once they flow again";
    EXPECT_TRUE(program_->running()) << program_->stderrText();
}

// --- Clicks queued behind a routine ------------------------------------------------

// Clicks on both windows while the ball rolls: all handled after it, in order.
// The order shows in the end: each window's last click draws over a clear that
// came before it.
TEST_F(WaylandSession, ClicksOnBothWindowsDuringARoutineAreHandledInOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startWithBothInSight()) << saveForInspection(weston_->screen(), "start");
    click("Form1", "Command4"); // the ball: about a second
    ASSERT_TRUE(program_->waitUntilBusy(5s)) << "no ball rolled";
    click("Form2", "Command1"); // rectangles
    click("Form1", "Command1"); // vertical hatching
    click("Form2", "Command3"); // clear
    click("Form1", "Command3"); // sweep clear
    click("Form2", "Command2"); // circles
    click("Form1", "Command2"); // horizontal hatching
    // The model's pixels: nothing of what the clears wiped.
    EXPECT_EQ(waitFor("Form2",
                      modelPixels("Form2", {"Form2.Command1", "Form2.Command3", "Form2.Command2"})),
              "");
    EXPECT_EQ(waitFor("Form1", modelPixels("Form1", {"Form1.Command4", "Form1.Command1",
                                                     "Form1.Command3", "Form1.Command2"})),
              "");
}

// A click on Form2 made while Form1's ball rolls is handled after the ball, and
// what its routine draws stays: the compositor's change of the active window
// that follows loses no pixels.
TEST_F(WaylandSession, AClickOnTheOtherWindowDuringARoutineIsHandledAfterIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startWithBothInSight())
        << "the windows were not found apart; " << saveForInspection(weston_->screen(), "start");
    // Form2's patterns pile up: the circles drawn over the rectangles.
    std::vector<std::string> form1, form2;
    for (const char* button : {"Command1", "Command2"}) {
        click("Form1", "Command4");
        form1.push_back("Form1.Command4");
        ASSERT_TRUE(program_->waitUntilBusy(5s)) << "no ball rolled";
        click("Form2", button);
        form2.push_back(std::string("Form2.") + button);
        EXPECT_EQ(waitFor("Form2", modelPixels("Form2", form2)), "")
            << "after the ball; stderr: " << program_->stderrText();
        EXPECT_EQ(waitFor("Form1", modelPixels("Form1", form1)), "") << "the ball left something";
    }
}

// --- A compositor that goes away --------------------------------------------------

TEST_F(WaylandSession, ACompositorKilledDuringARoutineEndsTheProgramWithStatus3) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startWithBothInSight()) << saveForInspection(weston_->screen(), "start");
    click("Form1", "Command4");
    ASSERT_TRUE(program_->waitUntilBusy(5s)) << "no ball rolled";
    kill(weston_->compositor().pid(), SIGKILL);
    const auto end = program_->waitForExit(20s);
    ASSERT_TRUE(end && end->exited) << "still running, or killed by a signal";
    EXPECT_EQ(end->status, 3);
    EXPECT_EQ(program_->stderrText(),
              "linecircle: lost the connection to the Wayland compositor '" + weston_->socket() +
                  "'\n");
}

} // namespace
} // namespace lc::test
