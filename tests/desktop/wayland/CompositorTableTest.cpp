// The built program on each compositor Wayland users run (weston, sway, mutter,
// kwin), started as a Wayland-only session starts it, and the same table of
// cases on each: judged by the compositor's own picture of the windows against
// what linecircle-trace draws. Where a compositor offers no means for a case,
// the case says which and why in its output, and checks what it can.
#include "tests/desktop/support/ModelPicture.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/wayland/Compositor.h"
#include "tests/support/Pixels.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Kind = Compositor::Kind;

constexpr QSize Client(ClientWidth, ClientHeight);

struct Named {
    std::string form, button;
};

class Compositors : public ::testing::TestWithParam<Kind> {
protected:
    void start(int scale = 1) {
        scale_ = scale;
        compositor_ = Compositor::start(GetParam(), {.scale = scale});
        ASSERT_EQ(compositor_->failure(), "") << Compositor::nameOf(GetParam());
    }

    void TearDown() override {
        // A compositor that went away, or misbehaved: what it said.
        if (HasFailure() && compositor_)
            std::cout << "the compositor's log:\n" << compositor_->log() << std::endl;
        program_.reset();
        compositor_.reset();
    }

    // Says in the output which case the compositor cannot do, and why.
    void cannot(const std::string& what, const std::string& why) {
        std::cout << Compositor::nameOf(GetParam()) << ": " << what << " not checked: " << why
                  << std::endl;
        RecordProperty("not_checked", what + ": " + why);
    }
    bool seen() const { return compositor_->noScreen().empty(); }
    bool pointer() const { return compositor_->noPointer().empty(); }

    // Starts the program and finds both windows' client areas, apart and in
    // sight, on the compositor's picture; where it has none, waits until the
    // program has settled.
    bool startProgram() {
        for (int attempt = 0; attempt < 12; ++attempt) {
            program_.reset();
            program_.emplace(LINECIRCLE_PATH, std::vector<std::string>{},
                             compositor_->waylandOnly());
            focus_ = {{"Form1", buttonOf("Form1", "Command3").tabIndex},
                      {"Form2", buttonOf("Form2", "Command1").tabIndex}};
            active_ = "Form1";
            if (!seen()) {
                // Nothing tells when the windows are up and focused: time
                // enough, on a loaded machine too.
                program_->waitUntilQuiet(10s);
                std::this_thread::sleep_for(3s);
                return program_->running();
            }
            if (findBoth())
                return true;
        }
        lastShot_ = saveForInspection(compositor_->screen(),
                                      std::string("start-") + Compositor::nameOf(GetParam()));
        return false;
    }

    // Both client areas apart and in sight; weston places them at random, and
    // may need another start.
    bool findBoth() {
        for (int look = 0; look < 8; ++look) {
            if (look > 0)
                std::this_thread::sleep_for(200ms); // between looks
            if (!program_->running())
                return false;
            if (lookForBoth())
                return true;
        }
        return false;
    }

    // One look for both on the first output, placed apart first.
    bool lookForBoth() {
        compositor_->placeApart();
        program_->waitUntilQuiet(5s);
        const QImage shot = compositor_->screen();
        const std::vector<QPoint> corners = blankClientsOn(shot, scale_);
        if (corners.size() != 2)
            return false;
        // Form1 has a button near its top; Form2 has none there.
        const QPoint fan = centreOf(buttonOf("Form1", "Command7")) * scale_;
        const bool firstIsForm1 =
            (shot.pixel(corners[0] + fan) | 0xFF000000u) != qrgbOf(Background);
        corner_["Form1"] = firstIsForm1 ? corners[0] : corners[1];
        corner_["Form2"] = firstIsForm1 ? corners[1] : corners[0];
        return true;
    }

    // The form's client area in device pixels, on the output it is on.
    QImage client(const std::string& form) {
        if (onSecond_.count(form))
            return compositor_->secondScreen().copy(QRect(corner_.at(form), Client * 2));
        return compositor_->screen().copy(QRect(corner_.at(form), Client * scale_));
    }

    // Form1 found on the output it was moved to, showing only background
    // along its top and left edges: alone on the second (scale 2), beside
    // Form2 on the first.
    std::string findForm1(bool second) {
        const bool found = pollUntil(
            [&] {
                if (!second) {
                    onSecond_.erase("Form1");
                    return lookForBoth();
                }
                const std::vector<QPoint> corners = blankClientsOn(compositor_->secondScreen(), 2);
                if (corners.size() != 1)
                    return false;
                corner_["Form1"] = corners.front();
                onSecond_.insert("Form1");
                return true;
            },
            20s, 200ms);
        if (found)
            return "";
        return std::string("Form1 not found on the ") + (second ? "second" : "first") +
               " output, showing background; " +
               saveForInspection(second ? compositor_->secondScreen() : compositor_->screen(),
                                 std::string(Compositor::nameOf(GetParam())) + "-moved");
    }

    // A button pressed as a user would: clicked, or reached from the focused
    // button with Tab and pressed with Space.
    void press(const std::string& form, const std::string& button, bool keys) {
        const Button& b = buttonOf(form, button);
        if (!keys) {
            compositor_->click(corner_.at(form) + centreOf(b) * scale_);
            focus_[form] = b.tabIndex;
            active_ = form;
            return;
        }
        if (active_ != form) {
            compositor_->activate(form, corner_.count(form) ? corner_.at(form) : QPoint());
            active_ = form;
        }
        const int count = form == "Form1" ? 7 : 3;
        for (int tabs = (b.tabIndex - focus_[form] + count) % count; tabs > 0; --tabs)
            compositor_->press({"Tab"});
        compositor_->press({"space"});
        focus_[form] = b.tabIndex;
    }

    // Empty once the check passes within the bound, else its last complaint.
    std::string waitFor(const std::string& form, const Check& check,
                        std::chrono::milliseconds bound = 20s) {
        std::string complaint;
        if (pollUntil([&] { return (complaint = check(client(form))).empty(); }, bound, 150ms))
            return "";
        saveForInspection(compositor_->screen(),
                          std::string(Compositor::nameOf(GetParam())) + "-screen");
        return complaint + "; " +
               saveForInspection(client(form),
                                 std::string(Compositor::nameOf(GetParam())) + "-" + form);
    }

    std::string stderrText() const { return program_ ? program_->stderrText() : ""; }

    // Whether the program keeps a processor busy (the ball's counting waits),
    // within a bound long enough for a loaded machine to give it some time.
    bool busy() { return program_->waitUntilBusy(5s); }

    void movesToScale2AndBack(bool duringTheBall);

    std::unique_ptr<Compositor> compositor_;
    std::optional<ProgramProcess> program_;
    std::map<std::string, QPoint> corner_;
    std::map<std::string, int> focus_;
    std::set<std::string> onSecond_;
    std::string active_, lastShot_;
    int scale_ = 1;
};

TEST_P(Compositors, StartsNativelyWithBothWindowsAndNothingOnStderr) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startProgram()) << lastShot_ << "; stderr: " << stderrText();
    EXPECT_TRUE(program_->running());
    EXPECT_EQ(stderrText(), "");
    if (!seen())
        cannot("both windows and their size", compositor_->noScreen());
    // Found: two areas of exactly 333x258 of the windows' own colour.
    EXPECT_EQ(corner_.size(), seen() ? 2u : 0u);
    const std::vector<std::string> titles = compositor_->titles();
    if (titles.empty())
        cannot("the titles", "the compositor lists no windows to a client");
    else
        EXPECT_EQ(std::set<std::string>(titles.begin(), titles.end()),
                  (std::set<std::string>{"Form1", "Form2"}));
}

TEST_P(Compositors, APatternOnEachWindowHasTheTraceToolsPixels) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startProgram()) << lastShot_ << "; stderr: " << stderrText();
    if (!seen()) {
        cannot("the patterns' pixels", compositor_->noScreen());
        return;
    }
    press("Form1", "Command7", !pointer());
    EXPECT_EQ(waitFor("Form1", modelPixels("Form1", {"Form1.Command7"})), "") << stderrText();
    press("Form2", "Command2", !pointer());
    EXPECT_EQ(waitFor("Form2", modelPixels("Form2", {"Form2.Command2"})), "") << stderrText();
    EXPECT_EQ(waitFor("Form1", modelPixels("Form1", {"Form1.Command7"})), "") << "afterwards";
    EXPECT_EQ(stderrText(), "");
}

// Clicks on both windows while the ball rolls: all handled after it, in order.
// The order shows in the end: each window's last pattern drawn over a clear
// that came before it, nothing of what the clears wiped.
TEST_P(Compositors, ClicksDuringARoutineRunAfterwardsInOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startProgram()) << lastShot_ << "; stderr: " << stderrText();
    if (!pointer() || !seen()) {
        cannot("clicks during a routine",
               pointer() ? compositor_->noScreen() : compositor_->noPointer());
        return;
    }
    if (!compositor_->noClicksDuringARoutine().empty()) {
        cannot("clicks during a routine", compositor_->noClicksDuringARoutine());
        return;
    }
    press("Form1", "Command4", false); // the ball: about a second
    ASSERT_TRUE(busy()) << "no ball rolled";
    for (const Named& n :
         {Named{"Form2", "Command1"}, Named{"Form1", "Command1"}, Named{"Form2", "Command3"},
          Named{"Form1", "Command3"}, Named{"Form2", "Command2"}, Named{"Form1", "Command2"}})
        press(n.form, n.button, false);
    EXPECT_EQ(waitFor("Form2",
                      modelPixels("Form2", {"Form2.Command1", "Form2.Command3", "Form2.Command2"})),
              "")
        << "running " << program_->running() << "; stderr: " << stderrText();
    EXPECT_EQ(waitFor("Form1", modelPixels("Form1", {"Form1.Command4", "Form1.Command1",
                                                     "Form1.Command3", "Form1.Command2"})),
              "");
    EXPECT_EQ(stderrText(), "");
}

// The same with keys: Tab to a button and Space, while the ball rolls.
TEST_P(Compositors, KeysDuringARoutineRunAfterwardsInOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startProgram()) << lastShot_ << "; stderr: " << stderrText();
    press("Form1", "Command4", true);
    // The ball rolls: the keys reached the program.
    EXPECT_TRUE(busy()) << "no ball rolled";
    for (const char* b : {"Command1", "Command3", "Command2"})
        press("Form1", b, true);
    if (!seen()) {
        cannot("the keys' order", compositor_->noScreen());
        program_->waitUntilQuiet(20s);
        EXPECT_TRUE(program_->running()) << stderrText();
        EXPECT_EQ(stderrText(), "");
        return;
    }
    EXPECT_EQ(waitFor("Form1", modelPixels("Form1", {"Form1.Command4", "Form1.Command1",
                                                     "Form1.Command3", "Form1.Command2"})),
              "");
    EXPECT_EQ(stderrText(), "");
}

TEST_P(Compositors, KilledDuringTheBallTheProgramEndsWithStatus3AndOneLine) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(startProgram()) << lastShot_ << "; stderr: " << stderrText();
    press("Form1", "Command4", !pointer());
    EXPECT_TRUE(busy()) << "no ball rolled";
    ASSERT_GT(compositor_->pid(), 0);
    kill(compositor_->pid(), SIGKILL);
    const auto end = program_->waitForExit(20s);
    ASSERT_TRUE(end && end->exited) << "still running, or killed by a signal";
    EXPECT_EQ(end->status, 3);
    EXPECT_EQ(stderrText(), "linecircle: lost the connection to the Wayland compositor '" +
                                compositor_->socket() + "'\n");
}

TEST_P(Compositors, AtScale2ThePatternsHaveTheTraceToolsPixelsAtDeviceResolution) {
    ASSERT_NO_FATAL_FAILURE(start(2));
    if (!compositor_->noScale().empty() || !seen()) {
        cannot("scale 2",
               compositor_->noScale().empty() ? compositor_->noScreen() : compositor_->noScale());
        return;
    }
    ASSERT_TRUE(startProgram()) << lastShot_ << "; stderr: " << stderrText();
    press("Form1", "Command1", !pointer());
    EXPECT_EQ(waitFor("Form1", modelPixels("Form1", {"Form1.Command1"}, 2)), "") << stderrText();
    // The lines, 2 logical pixels wide, 4 device pixels wide on every row.
    const QImage device = client("Form1");
    for (int y : {90, 200, 300, 450})
        EXPECT_EQ(runWidthsAlongRow(device, y, Blue), std::vector<int>(24, 4)) << "row " << y;
    press("Form2", "Command1", !pointer());
    EXPECT_EQ(waitFor("Form2", modelPixels("Form2", {"Form2.Command1"}, 2)), "") << stderrText();
}

} // namespace

void PrintTo(Compositor::Kind kind, std::ostream* os) {
    *os << Compositor::nameOf(kind);
}

namespace {

// Moved to an output of another scale, the window is cleared to background
// there, as a repaint by the window system leaves it, and draws the next
// pattern at the new scale: moved to scale 2, then back to scale 1, idle or
// while balls roll (the move is seen between two balls, or at the next figure).
void Compositors::movesToScale2AndBack(bool duringTheBall) {
    ASSERT_NO_FATAL_FAILURE(start());
    if (!compositor_->noSecondOutput().empty()) {
        cannot("moving between outputs", compositor_->noSecondOutput());
        return;
    }
    ASSERT_TRUE(compositor_->addSecondOutput());
    ASSERT_TRUE(startProgram()) << lastShot_ << "; stderr: " << stderrText();
    press("Form1", "Command1", !pointer());
    ASSERT_EQ(waitFor("Form1", modelPixels("Form1", {"Form1.Command1"})), "");
    struct Move {
        bool second;
        const char* then; // the pattern drawn there
    };
    for (const Move& m : {Move{true, "Command7"}, Move{false, "Command1"}}) {
        const int ratio = m.second ? 2 : scale_;
        const std::string where = m.second ? "on the second output" : "back on the first";
        if (duringTheBall) {
            // Ten in a row, a second or two: the move comes while one rolls.
            for (int ball = 0; ball < 10; ++ball)
                press("Form1", "Command4", !pointer());
            ASSERT_TRUE(busy()) << "no ball rolled";
        }
        ASSERT_TRUE(compositor_->moveToOutput("Form1", m.second)) << where;
        if (duringTheBall) {
            EXPECT_TRUE(busy()) << "the balls ended before the move " << where;
            program_->waitUntilQuiet(20s);
        }
        ASSERT_EQ(findForm1(m.second), "");
        EXPECT_EQ(waitFor("Form1", modelPixels("Form1", {}, ratio)), "") << "moved " << where;
        active_.clear(); // the move may have taken the focus
        press("Form1", m.then, !pointer());
        EXPECT_EQ(waitFor("Form1", modelPixels("Form1", {std::string("Form1.") + m.then}, ratio)),
                  "")
            << where << "; stderr: " << stderrText();
    }
    EXPECT_EQ(stderrText(), "");
}

TEST_P(Compositors, MovedIdleToScale2AndBackItShowsBackgroundThenDrawsAtEachScale) {
    movesToScale2AndBack(false);
}

TEST_P(Compositors, MovedDuringTheBallToScale2AndBackItShowsBackgroundThenDrawsAtEachScale) {
    movesToScale2AndBack(true);
}

std::string nameOf(const ::testing::TestParamInfo<Kind>& info) {
    return Compositor::nameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(OnEach, Compositors,
                         ::testing::Values(Kind::Weston, Kind::Sway, Kind::Mutter, Kind::Kwin),
                         nameOf);

} // namespace
} // namespace lc::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // For the D-Bus connections to the compositors' sessions, and the
    // headless windows' pictures (no display of its own; the program's
    // environment leaves this out).
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
