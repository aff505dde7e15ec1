/*
 * Makes one backend call fail, chosen by its number, and checks where the run stops and what
 * survives. Calls are numbered from 1 with start-up included, so a failure inside a click is
 * placed at StartUpCalls plus its position in the routine. Clearing the log drops the start-up
 * entries but does not restart that numbering.
 */
#include "tests/support/Expect.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

namespace lc {
namespace {

// 1 + 2 x 2 = 5, so call 6 is the first that a click can make.
constexpr std::uint64_t StartUpCalls = 5; // Show, and two size reads per window

TEST(Failure, AFailedLineEndsTheRoutineAndKeepsWhatWasDrawn) {
    // The third line of the vertical hatching fails.
    test::HeadlessRun run({.failAt = StartUpCalls + 3});
    ASSERT_TRUE(run.started());
    run.clearLog();
    run.click("Form1", "Command1");

    // The failed call is logged too: two lines drawn and a third refused, hence 2 crossings below
    // while LoopIndex stays at 3.
    EXPECT_EQ(run.calls("Form1").size(), 3u);
    ASSERT_TRUE(run.backend().error());
    EXPECT_EQ(run.backend().error()->kind(), ErrorKind::CallFailed);
    EXPECT_EQ(run.form1().state().LoopIndex, 3);
    const QImage& image = run.image("Form1");
    EXPECT_EQ(test::crossingsAlongRow(image, 100, Color::fromRgb(0, 0, 255)), 2);

    // The program has ended: nothing more runs.
    EXPECT_TRUE(run.runtime().ended());
    run.clearLog();
    run.click("Form2", "Command1");
    EXPECT_TRUE(run.backend().log().empty());
}

TEST(Failure, AFailedBackColorReadStopsTheSweepBeforeItsLine) {
    test::HeadlessRun run({.failAt = StartUpCalls + 5}); // BackColor of the third line
    run.clearLog();
    run.click("Form1", "Command3");
    const auto calls = run.calls("Form1");
    // Each position reads BackColor and then draws its line, so calls 1 to 4 finish two positions
    // and call 5 is the third read.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<BackColorCall>(calls.back().args));
    EXPECT_TRUE(run.backend().error());
}

struct StartUpFailure {
    std::uint64_t failAt;
    const char* lastCallForm;
    bool form2Visible;

    friend void PrintTo(const StartUpFailure& c, std::ostream* os) { *os << "call " << c.failAt; }
};

class FailureDuringStartUp : public ::testing::TestWithParam<StartUpFailure> {};

TEST_P(FailureDuringStartUp, EndsTheStartUpAtThatCall) {
    const StartUpFailure& c = GetParam();
    test::HeadlessRun run({.failAt = c.failAt});
    EXPECT_FALSE(run.started());
    ASSERT_TRUE(run.backend().error());
    const auto calls = run.backend().calls();
    ASSERT_EQ(calls.size(), c.failAt);
    EXPECT_STREQ(calls.back().form, c.lastCallForm);
    const auto f2 = run.backend().window("Form2");
    // Form2 turns visible only after its nested Load, so it is hidden when call 3 fails and shown
    // when call 4 does. The first operand covers a Form2 that has no window yet.
    EXPECT_EQ(f2 && f2->visible, c.form2Visible);
    EXPECT_FALSE(run.backend().window("Form1")->visible);
}

INSTANTIATE_TEST_SUITE_P(Calls, FailureDuringStartUp,
                         ::testing::Values(StartUpFailure{1, "Form2", false},  // Show
                                           StartUpFailure{3, "Form2", false},  // nested Load
                                           StartUpFailure{4, "Form1", true},   // Form1 ScaleWidth
                                           StartUpFailure{5, "Form1", true})); // Form1 ScaleHeight

} // namespace
} // namespace lc
