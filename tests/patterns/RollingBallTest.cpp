/*
 * Tests the ball animation started by the Command4 button of Form1, and the counted wait it uses.
 * The first test clicks the button in a headless run and compares the logged calls with the list
 * ballRun builds, then checks the counters left in the form. The next listens during the click,
 * because inline waits log no PauseCall and show in DelayCounter instead. The rest test the wait
 * alone, on a counter that records its stores and through Form1::Pause.
 */
#include "patterns/CountingWait.h"
#include "surface/Surface.h"
#include "tests/support/Expect.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <limits>

namespace lc {
namespace {

using test::argsOf;
using test::HeadlessRun;

constexpr Color Green = Color::fromRgb(0, 128, 0);
constexpr Color Back = DefaultBackColor;

// The expected values follow from the extent: whole strides of 20 twips in the width, and half the
// height cut to a whole number. For 4995 x 3871, 249.75 gives 249 steps and 1935.5 gives 1935; the
// sweeps end at 20 * 249 = 4980 and 4995 - 4980 = 15.
struct Case {
    QSizeF extent;
    std::int32_t ballSteps;
    float ballY;
    float lastRight, lastLeft; // the last centre of each sweep

    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << c.extent.width() << "x" << c.extent.height();
    }
};

// Two passes; rightward positions wait through Pause, leftward ones inline.
std::vector<CallArgs> ballRun(const Case& c) {
    const float width = float(c.extent.width());
    std::vector<CallArgs> out;
    for (int pass = 1; pass <= 2; ++pass) {
        for (int i = 1; i <= c.ballSteps; ++i) {
            out.push_back(CircleCall{0x02, float(20 * i), c.ballY, 150, Green});
            out.push_back(PauseCall{500000});
            out.push_back(BackColorCall{Back});
            out.push_back(CircleCall{0x02, float(20 * i), c.ballY, 150, Back});
        }
        for (int i = 1; i <= c.ballSteps; ++i) {
            out.push_back(CircleCall{0x02, width - float(20 * i), c.ballY, 150, Green});
            out.push_back(BackColorCall{Back});
            out.push_back(CircleCall{0x02, width - float(20 * i), c.ballY, 150, Back});
        }
    }
    return out;
}

class RollingBall : public ::testing::TestWithParam<Case> {};

TEST_P(RollingBall, DrawsWaitsAndErasesAtEveryPosition) {
    const Case& c = GetParam();
    HeadlessRun run({.form1 = c.extent});
    ASSERT_TRUE(run.started());
    run.clearLog();
    ASSERT_TRUE(run.click("Form1", "Command4"));

    const std::vector<CallArgs> got = argsOf(run.calls("Form1"));
    // A step makes 4 calls going right and 3 going left, so two passes make 14. The size is
    // asserted because the indexing below relies on it.
    ASSERT_EQ(got.size(), std::size_t(14 * c.ballSteps));
    // Without steps the index 4 * 0 - 1 would be negative. With 250 steps, entries 999 and 1749
    // are the erasing circles that end the two sweeps, at 5000 and 0.
    if (c.ballSteps > 0) {
        // The turning points of the first pass.
        const auto& lastRight = std::get<CircleCall>(got[4 * c.ballSteps - 1]);
        const auto& lastLeft = std::get<CircleCall>(got[7 * c.ballSteps - 1]);
        EXPECT_EQ(lastRight.x, c.lastRight);
        EXPECT_EQ(lastLeft.x, c.lastLeft);
    }
    EXPECT_EQ(got, ballRun(c));

    const Form1State& s = run.form1().state();
    EXPECT_EQ(s.BallSteps, c.ballSteps);
    // Loop counters end one past their last value: PassIndex is 3 after two passes, and LoopIndex
    // is 1 when there are no steps.
    EXPECT_EQ(s.PassIndex, 3);
    EXPECT_EQ(s.LoopIndex, c.ballSteps + 1);
    EXPECT_EQ(s.DelayCounter, c.ballSteps > 0 ? 500001 : 0);
    EXPECT_FALSE(run.backend().error());
}

INSTANTIATE_TEST_SUITE_P(Extents, RollingBall,
                         ::testing::Values(Case{{5000, 3870}, 250, 1935, 5000, 0},
                                           Case{{4995, 3870}, 249, 1935, 4980, 15},
                                           Case{{4995, 3871}, 249, 1935, 4980, 15},
                                           Case{{5000, 3855}, 250, 1927, 5000, 0},
                                           Case{{100, 100}, 5, 50, 100, 0},
                                           Case{{19.5, 3870}, 0, 1935, 0, 0},
                                           Case{{0, 3870}, 0, 1935, 0, 0}));

// At every position, between the draw and the erase, a whole wait has run (the
// counter is cleared at each draw to see it) and the ball is on the window.
TEST(RollingBall, IsHeldForAWaitAtEachPositionAndLeavesNoTrace) {
    HeadlessRun run;
    ASSERT_EQ(test::countOther(run.image("Form1"), Back), 0);
    auto& delayCounter = const_cast<Form1State&>(run.form1().state()).DelayCounter;
    const QRect path(0, 129 - 15, 333, 30); // 1935 twips down, radius 10 pixels and the pen
    int heldPositions = 0;
    run.backend().setListener([&](const HeadlessBackend::Entry& e) {
        const Call* c = std::get_if<Call>(&e);
        if (!c)
            return;
        if (const auto* circle = std::get_if<CircleCall>(&c->args);
            circle && circle->color == Green)
            delayCounter = 0;
        // The back colour is read after the wait and before the erasing circle, so 500001 here
        // means the wait since the last green circle ran to its end.
        if (std::holds_alternative<BackColorCall>(c->args))
            heldPositions +=
                delayCounter == 500001 && test::countColor(run.image("Form1"), Green, path) > 0;
    });
    run.click("Form1", "Command4");
    EXPECT_EQ(heldPositions, 4 * 249);
    EXPECT_EQ(test::countOther(run.image("Form1"), Back), 0)
        << test::saveForInspection(run.image("Form1"), "ball-trace");
}

// A counter that watches every store: the first sets it, each later one is an addition.
struct WatchedCounter {
    // Starts away from 1, so that counting on from the old value would store 78 first and leave
    // startsAtOne false.
    std::int32_t value = 77;
    std::int32_t stores = 0;
    bool startsAtOne = false;
    bool eachStepAddsOne = true;

    // Compares v with the previous value, so value must be assigned last. With a single store, as
    // for a count of 0, eachStepAddsOne stays true.
    WatchedCounter& operator=(std::int32_t v) {
        if (stores++ == 0)
            startsAtOne = v == 1;
        else
            eachStepAddsOne &= v == value + 1;
        value = v;
        return *this;
    }
    operator std::int32_t() const { return value; }
};

struct PauseCase {
    std::int32_t count;
    std::int32_t additions;
    std::int32_t delayCounterAfter;

    friend void PrintTo(const PauseCase& c, std::ostream* os) { *os << "count " << c.count; }
};

class Pause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(Pause, CountsOneStepAtATime) {
    const PauseCase& c = GetParam();
    WatchedCounter counter;
    lc::countOn(counter, c.count);
    EXPECT_TRUE(counter.startsAtOne);
    // The first store is the initial 1, not an addition: a count of 10 makes 11 stores and ends on
    // 11.
    EXPECT_EQ(counter.stores - 1, c.additions);
    EXPECT_TRUE(counter.eachStepAddsOne);
    EXPECT_EQ(counter.value, c.delayCounterAfter);
}

TEST_P(Pause, LeavesDelayCounterAndKeepsTheCount) {
    const PauseCase& c = GetParam();
    HeadlessRun run;
    run.clearLog();
    std::int32_t count = c.count;
    ASSERT_EQ(run.form1().Pause(count), Status::Ok);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(run.form1().state().DelayCounter, c.delayCounterAfter);
    EXPECT_EQ(argsOf(run.calls("Form1")), std::vector<CallArgs>{PauseCall{c.count}});
}

INSTANTIATE_TEST_SUITE_P(Counts, Pause,
                         ::testing::Values(PauseCase{-5, 0, 1}, PauseCase{0, 0, 1},
                                           PauseCase{1, 1, 2}, PauseCase{10, 10, 11},
                                           PauseCase{500000, 500000, 500001}));

// The counter ends one past its count, and 2147483648 does not fit in a signed 32-bit integer. The
// failing addition stores nothing, so DelayCounter stays at 2147483647.
TEST(Pause, LargestCountOverflowsAtItsLastStep) {
    HeadlessRun run;
    std::int32_t count = std::numeric_limits<std::int32_t>::max();
    try {
        run.form1().Pause(count);
        ADD_FAILURE() << "no overflow";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Overflow);
    }
    EXPECT_EQ(run.form1().state().DelayCounter, std::numeric_limits<std::int32_t>::max());
}

} // namespace
} // namespace lc
