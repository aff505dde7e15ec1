// The built program on sway with outputs of scales 1 and 2 (SwayDesktop):
// Form1 moved from one to the other, idle and while the ball rolls. After the
// move the window shows background and its buttons, as after a repaint by the
// window system, and the next pattern has the headless model's pixels at the
// new output's scale.
#include "app/Project.h"
#include "runtime/ButtonLayout.h"
#include "runtime/ProjectDescription.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/wayland/SwayDesktop.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <QRegion>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Form1's picture, in device pixels at a scale, after these clicks on a fresh
// window: what the drawing surface makes of them, on the test's background.
QImage model(const std::vector<const char*>& clicks, int scale) {
    HeadlessRun run({.mapping = TwipMapping(15.0, scale), .unsetBackColor = Background});
    for (const char* c : clicks)
        run.click("Form1", c);
    return run.image("Form1").convertToFormat(QImage::Format_RGB32);
}

// What Form1's buttons cover at a scale, a logical pixel round each: not judged.
QRegion buttons(int scale) {
    QRegion r;
    for (const ButtonDescription& b : Project().forms.front().buttons) {
        const QRect logical = buttonRect(b, TwipMapping(15.0, 1.0)).adjusted(-1, -1, 1, 1);
        r += QRect(logical.topLeft() * scale, logical.size() * scale);
    }
    return r;
}

// Empty when the client shows the model's pixels outside the buttons, and
// the buttons are painted (not background alone); else how it differs.
std::string compare(const QImage& seen, const QImage& model, int scale) {
    if (seen.size() != model.size())
        return "a client of " + std::to_string(seen.width()) + "x" + std::to_string(seen.height()) +
               " pixels, not " + std::to_string(model.width()) + "x" +
               std::to_string(model.height());
    const QRegion ignore = buttons(scale);
    int differ = 0;
    QPoint first;
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x)
            if (!ignore.contains(QPoint(x, y)) &&
                ((seen.pixel(x, y) ^ model.pixel(x, y)) & 0xFFFFFF) != 0 && differ++ == 0)
                first = QPoint(x, y);
    if (differ)
        return std::to_string(differ) + " pixels differ from the model at scale " +
               std::to_string(scale) + ", the first at (" + std::to_string(first.x()) + ", " +
               std::to_string(first.y()) + ")";
    for (const QRect& b : ignore)
        if (countOther(seen, Background, b.adjusted(scale, scale, -scale, -scale)) == 0)
            return "a button not painted at (" + std::to_string(b.x()) + ", " +
                   std::to_string(b.y()) + ")";
    return "";
}

class ScaleChange : public ::testing::Test {
protected:
    void SetUp() override {
        sway_.emplace();
        ASSERT_EQ(sway_->failure(), "");
        program_.emplace(LINECIRCLE_PATH, std::vector<std::string>{}, sway_->waylandOnly());
        for (auto until = Clock::now() + 20s;
             Clock::now() < until && !(sway_->find("Form1") && sway_->find("Form2"));)
            std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(sway_->find("Form1") && sway_->find("Form2"))
            << "the windows did not show; stderr: " << program_->stderrText();
        ASSERT_TRUE(program_->waitUntilQuiet(10s));
    }

    void TearDown() override {
        program_.reset();
        sway_.reset();
    }

    // Form1's button activated by the keyboard: from the button that has the
    // focus, along the tab order, then the space bar.
    void press(const char* button, int times = 1) {
        ASSERT_TRUE(sway_->command({"[title=\"^Form1$\"] focus"}));
        // Keys sent before the toolkit has taken the window's activation in
        // are lost (about once in twenty moves back).
        std::this_thread::sleep_for(200ms);
        const int to = buttonOf("Form1", button).tabIndex;
        std::vector<std::string> keys(std::size_t((to - focused_ + 7) % 7), "Tab");
        keys.insert(keys.end(), std::size_t(times), "space");
        sway_->press(keys);
        focused_ = to;
    }

    // The ball, ten times over: the activations wait in the queue while each
    // rolls, a second or two in all (several where the toolkit's repaint
    // serves Wayland).
    bool rollBalls() {
        press("Command4", 10);
        for (auto until = Clock::now() + 5s; Clock::now() < until;)
            if (busy())
                return true;
        return false;
    }

    void moveTo(const std::string& output) {
        ASSERT_TRUE(sway_->command({"[title=\"^Form1$\"] move container to output " + output}));
    }

    // Whether the program keeps a processor busy (the ball's counting waits).
    // Over a stretch long enough for a loaded machine to give it some time.
    bool busy() {
        const long before = program_->cpuTicks();
        std::this_thread::sleep_for(200ms);
        return program_->cpuTicks() > before;
    }

    // Empty once Form1 on that output shows the model's picture at its scale
    // within the bound; else the last complaint and where the pictures are.
    std::string waitFor(const std::string& output, const std::vector<const char*>& clicks,
                        const std::string& name) {
        std::string complaint = "Form1 not on " + output;
        QImage seen, expected;
        for (auto until = Clock::now() + 20s; Clock::now() < until;) {
            const auto placed = sway_->find("Form1");
            if (placed && placed->output == output) {
                seen = sway_->client(*placed);
                expected = model(clicks, placed->scale);
                complaint = compare(seen, expected, placed->scale);
                if (complaint.empty())
                    return "";
            }
            std::this_thread::sleep_for(200ms);
        }
        return complaint + "; seen " + saveForInspection(seen, "scale-change-" + name) +
               ", model " + saveForInspection(expected, "scale-change-" + name + "-model") +
               "; stderr: " + program_->stderrText();
    }

    std::optional<SwayDesktop> sway_;
    std::optional<ProgramProcess> program_;
    int focused_ = 0; // Form1's button with the focus, by tab index
};

TEST_F(ScaleChange, AWindowMovedIdleShowsBackgroundThenDrawsAtTheNewScale) {
    press("Command1"); // vertical hatching
    ASSERT_EQ(waitFor("HEADLESS-1", {"Command1"}, "hatching-at-1"), "");
    moveTo("HEADLESS-2");
    EXPECT_EQ(waitFor("HEADLESS-2", {}, "moved-to-2"), "");
    press("Command7"); // the fan
    EXPECT_EQ(waitFor("HEADLESS-2", {"Command7"}, "fan-at-2"), "");
    moveTo("HEADLESS-1");
    EXPECT_EQ(waitFor("HEADLESS-1", {}, "moved-to-1"), "");
    press("Command1");
    EXPECT_EQ(waitFor("HEADLESS-1", {"Command1"}, "hatching-back-at-1"), "");
    EXPECT_TRUE(program_->running());
}

// A routine holds the event loop: the move is seen between two balls, or at
// the next figure; once they have rolled the window shows background, and the
// next pattern is at the new scale.
TEST_F(ScaleChange, AWindowMovedWhileTheBallRollsShowsBackgroundThenDrawsAtTheNewScale) {
    press("Command1");
    ASSERT_EQ(waitFor("HEADLESS-1", {"Command1"}, "ball-hatching-at-1"), "");
    ASSERT_TRUE(rollBalls()) << "the ball did not start";
    moveTo("HEADLESS-2");
    ASSERT_TRUE(busy()) << "the ball ended before the move";
    ASSERT_TRUE(program_->waitUntilQuiet(60s));
    EXPECT_EQ(waitFor("HEADLESS-2", {}, "ball-moved-to-2"), "");
    press("Command7");
    EXPECT_EQ(waitFor("HEADLESS-2", {"Command7"}, "ball-fan-at-2"), "");
    ASSERT_TRUE(rollBalls()) << "the ball did not start";
    moveTo("HEADLESS-1");
    ASSERT_TRUE(busy()) << "the ball ended before the move";
    ASSERT_TRUE(program_->waitUntilQuiet(60s));
    EXPECT_EQ(waitFor("HEADLESS-1", {}, "ball-moved-to-1"), "");
    press("Command1");
    EXPECT_EQ(waitFor("HEADLESS-1", {"Command1"}, "ball-hatching-back-at-1"), "");
    EXPECT_TRUE(program_->running());
}

} // namespace
} // namespace lc::test
