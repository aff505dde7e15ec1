// Random click sequences at random extents on the headless backend, checked
// against what the behaviour guarantees whatever the sequence. Seeded: the seed
// is printed, and LINECIRCLE_SEED=<seed> replays a run of the test.
#include "tests/support/Expect.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"
#include "tests/support/ProjectButtons.h"
#include "tests/support/Seed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>

namespace lc {
namespace {

using test::HeadlessRun;
using test::seedForThisRun;

constexpr Color Back = DefaultBackColor;
constexpr int Runs = 120;
constexpr int MaxClicks = 10;
// The sweep clear draws a line per twip of Form1's width and the ball waits
// 2 x 500000 steps per 20 twips of it; they are clicked only up to this width
// so that every run stays well under a second. Wider Form1s get the others.
constexpr float SlowRoutinesWidth = 400;

class Generator {
public:
    explicit Generator(std::uint64_t seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    float between(double lo, double hi) {
        return float(std::uniform_real_distribution<double>(lo, hi)(rng_));
    }
    // 0, tiny, fractional, ordinary or very large (up to `large`, not below `ordinary`).
    float extent(double ordinary, double large) {
        switch (below(6)) {
        case 0:
            return 0;
        case 1:
            return between(0, 30);
        case 2:
            return float(below(int(ordinary)) + 0.5 * below(2) + 0.25 * below(2));
        case 3:
            return between(0, ordinary);
        case 4:
            return between(ordinary, large);
        default:
            return float(large);
        }
    }

private:
    std::mt19937_64 rng_;
};

// The first value of start, start + step, ... that lies above end.
std::int32_t firstPast(std::int32_t start, double end, std::int32_t step) {
    if (start > end)
        return start;
    return start + step * (std::int32_t(std::floor((end - start) / step)) + 1);
}

bool sameRecord(const Form1State& a, const Form1State& b) {
    return a.DelayCounter == b.DelayCounter && a.LoopIndex == b.LoopIndex &&
           a.PassIndex == b.PassIndex && a.BallSteps == b.BallSteps &&
           a.SavedWidth == b.SavedWidth && a.SavedHeight == b.SavedHeight &&
           a.HatchStep == b.HatchStep;
}
bool sameRecord(const Form2State& a, const Form2State& b) {
    return a.LoopIndex == b.LoopIndex && a.SavedWidth == b.SavedWidth &&
           a.SavedHeight == b.SavedHeight;
}

// The whole device pixels that lie inside an extent in twips.
QRect pixelsInside(double widthTwips, double heightTwips) {
    return QRect(0, 0, int(std::floor(std::max(0.0, widthTwips) / 15)),
                 int(std::floor(std::max(0.0, heightTwips) / 15)));
}

// Pixels of the area (all of the image if none is given) that are not the
// background; by scan line, as the images reach 4096 x 4096. An empty area has
// none: a window under a pixel wide has no whole pixel inside it.
int notBackground(const QImage& image, std::optional<QRect> area = std::nullopt) {
    const QRect r = area ? area->intersected(image.rect()) : image.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            n += (line[x] | 0xFF000000u) != qrgbOf(Back);
    }
    return n;
}

// What Form1's record must hold after one routine, given the record before.
void expectForm1After(const char* button, const Form1State& before, const Form1State& after) {
    const double w = valueOf(before.SavedWidth);
    const double h = valueOf(before.SavedHeight);
    Form1State want = before;
    const std::string b = button;
    if (b == "Command1" || b == "Command2" || b == "Command5" || b == "Command6")
        want.HatchStep = 200;
    if (b == "Command1")
        want.LoopIndex = firstPast(1, std::floor(w / 200), 1);
    else if (b == "Command2")
        want.LoopIndex = firstPast(1, std::floor(h / 200), 1);
    else if (b == "Command3")
        want.LoopIndex = firstPast(1, w, 1);
    else if (b == "Command5" || b == "Command6")
        want.LoopIndex = firstPast(1, (w + h / 2) / 200, 1);
    else if (b == "Command7")
        want.LoopIndex = firstPast(0, w, 150);
    else if (b == "Command4") {
        const std::int32_t steps = std::int32_t(std::floor(w / 20));
        want.BallSteps = steps;
        want.PassIndex = 3;
        want.LoopIndex = firstPast(1, steps, 1);
        if (steps > 0)
            want.DelayCounter = 500001;
    }
    EXPECT_TRUE(sameRecord(after, want))
        << "DelayCounter " << after.DelayCounter << " LoopIndex " << valueOf(after.LoopIndex)
        << " PassIndex " << valueOf(after.PassIndex) << " BallSteps " << valueOf(after.BallSteps)
        << " HatchStep " << after.HatchStep << "; expected LoopIndex " << valueOf(want.LoopIndex);
    EXPECT_TRUE(after.HatchStep == 0 || after.HatchStep == 200);
    EXPECT_TRUE(after.DelayCounter == 0 || after.DelayCounter == 500001);
}

void expectForm2After(const char* button, const Form2State& before, const Form2State& after) {
    Form2State want = before;
    if (std::string(button) != "Command3")
        want.LoopIndex = 14;
    EXPECT_TRUE(sameRecord(after, want)) << "LoopIndex " << valueOf(after.LoopIndex);
}

// One run: start-up at the extents, then the clicks, each checked.
// What the runs exercised, printed at the end.
struct Tally {
    int runs = 0, notLoaded = 0, clicks = 0, filledClears = 0, sweepClears = 0, emptyBalls = 0;
};

void checkRun(Generator& gen, std::ostringstream& trace, Tally& tally) {
    const float w1 =
        gen.below(2) ? gen.extent(SlowRoutinesWidth, SlowRoutinesWidth) : gen.extent(5000, 1e6);
    const float h1 = gen.extent(3870, 1e6);
    const float w2 = gen.extent(5000, 1e9);
    // Past 32767.5 Form2's 16-bit height does not load; now and then.
    const float h2 = gen.below(10) ? gen.extent(3870, 32767.4) : gen.between(32767.5, 1e6);
    trace << "Form1 " << w1 << " x " << h1 << ", Form2 " << w2 << " x " << h2 << "; clicks:";

    HeadlessRun run({.form1 = QSizeF(w1, h1), .form2 = QSizeF(w2, h2)});
    const double rounded = std::nearbyint(double(h2));
    if (rounded > 32767) {
        EXPECT_FALSE(run.started());
        ASSERT_TRUE(run.backend().error());
        EXPECT_EQ(run.backend().error()->kind(), ErrorKind::Overflow);
        ++tally.notLoaded;
        run.clearLog();
        run.click("Form1", "Command1");
        EXPECT_TRUE(run.backend().log().empty());
        return;
    }
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.form1().state().SavedWidth, w1);
    EXPECT_EQ(run.form1().state().SavedHeight, h1);
    EXPECT_EQ(run.form2().state().SavedWidth, w2);
    EXPECT_EQ(run.form2().state().SavedHeight, std::int16_t(rounded));

    const bool slowAllowed = w1 <= SlowRoutinesWidth;
    const std::vector<test::ProjectButton> buttons = test::projectButtons();
    const int clicks = 1 + gen.below(MaxClicks);
    for (int i = 0; i < clicks && !::testing::Test::HasFailure(); ++i) {
        const test::ProjectButton& b = buttons[std::size_t(gen.below(int(buttons.size())))];
        const std::string which = b.name;
        if (!slowAllowed && std::string(b.form) == "Form1" &&
            (which == "Command3" || which == "Command4"))
            continue;
        trace << " " << b.form << "." << b.name;
        ++tally.clicks;
        SCOPED_TRACE(trace.str());

        const Form1State f1 = run.form1().state();
        const Form2State f2 = run.form2().state();
        const std::string button = std::string(b.form) + "." + b.name;
        const bool form1WasEmpty =
            button == "Form1.Command4" && notBackground(run.image("Form1")) == 0;
        run.clearLog();
        ASSERT_TRUE(run.click(b.form, b.name));
        ASSERT_FALSE(run.backend().error()) << run.backend().error()->what();

        // A routine calls into its own window only and writes only its own record.
        for (const Call& c : run.backend().calls())
            EXPECT_STREQ(c.form, b.form) << c;
        if (std::string(b.form) == "Form1") {
            expectForm1After(b.name, f1, run.form1().state());
            EXPECT_TRUE(sameRecord(run.form2().state(), f2));
        } else {
            expectForm2After(b.name, f2, run.form2().state());
            EXPECT_TRUE(sameRecord(run.form1().state(), f1));
        }

        if (button == "Form2.Command3") {
            ++tally.filledClears;
            const QRect area = pixelsInside(w2, run.form2().state().SavedHeight);
            EXPECT_EQ(notBackground(run.image("Form2"), area), 0)
                << "filled clear over " << area.width() << " x " << area.height() << " px";
        } else if (button == "Form1.Command3") {
            ++tally.sweepClears;
            const QRect area = pixelsInside(w1, h1);
            EXPECT_EQ(notBackground(run.image("Form1"), area), 0)
                << "sweep clear over " << area.width() << " x " << area.height() << " px";
        } else if (form1WasEmpty) {
            ++tally.emptyBalls;
            EXPECT_EQ(notBackground(run.image("Form1")), 0) << "the ball left pixels";
        }
    }
}

TEST(RandomSequences, InvariantsHoldForAnyClicksAtAnyExtent) {
    const std::uint64_t seed = seedForThisRun();
    std::cout << "RandomSequences seed " << seed << " (replay: LINECIRCLE_SEED=" << seed << ")\n";
    RecordProperty("seed", std::to_string(seed));
    Generator gen(seed);
    Tally tally;
    for (int r = 0; r < Runs && !HasFailure(); ++r, ++tally.runs) {
        std::ostringstream trace;
        trace << "seed " << seed << ", run " << r << ": ";
        checkRun(gen, trace, tally);
        if (HasFailure())
            std::cout << "failed in " << trace.str() << "\n";
    }
    std::cout << tally.runs << " runs (" << tally.notLoaded << " not past start-up), "
              << tally.clicks << " clicks: " << tally.filledClears << " filled clears, "
              << tally.sweepClears << " sweep clears, " << tally.emptyBalls
              << " balls on an empty Form1\n";
}

} // namespace
} // namespace lc
