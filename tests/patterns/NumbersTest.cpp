/*
 * Tests the numeric conversions and the checked division at their limits, partly by direct calls
 * and partly through the forms that use them. A bad height makes Form2's load fail and shows up as
 * an error held by the backend, while direct calls throw a RuntimeError. Form1's Pause is run up
 * to the largest 32-bit count to see where its counter overflows.
 */
#include "patterns/Numbers.h"
#include "core/RuntimeError.h"
#include "tests/support/HeadlessRun.h"

#include <gtest/gtest.h>

#include <limits>

namespace lc {
namespace {

// The height the window reports and the 16-bit value expected from it.
struct HeightCase {
    float reported;
    std::int16_t saved;

    friend void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.reported; }
};

class Form2Height : public ::testing::TestWithParam<HeightCase> {};

// The conversion as Form2's Load does it, on the height the window reports.
TEST_P(Form2Height, RoundsToNearestHalvesToEven) {
    // The conversion happens during startup, so each height needs a run of its own.
    test::HeadlessRun run({.form2 = QSizeF(4995, GetParam().reported)});
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.form2().state().SavedHeight, GetParam().saved);
}

// Ties go to the even neighbor: 3870.5 gives 3870 but 3871.5 gives 3872. At the lower limit,
// -32768.5 rounds to -32768 and still fits.
INSTANTIATE_TEST_SUITE_P(Heights, Form2Height,
                         ::testing::Values(HeightCase{3870.4f, 3870}, HeightCase{3870.5f, 3870},
                                           HeightCase{3870.6f, 3871}, HeightCase{3871.5f, 3872},
                                           HeightCase{32767.4f, 32767}, HeightCase{0, 0},
                                           HeightCase{-32768.5f, -32768}));

TEST(Form2Height, PastTheRangeTheLoadRaisesOverflow) {
    for (float h : {32767.5f, 32768.0f, 1e9f, -32768.6f, -32769.0f}) {
        test::HeadlessRun run({.form2 = QSizeF(4995, h)});
        EXPECT_FALSE(run.started()) << h;
        ASSERT_TRUE(run.backend().error()) << h;
        EXPECT_EQ(run.backend().error()->kind(), ErrorKind::Overflow);
        // The failed load leaves Form1 hidden as well.
        EXPECT_FALSE(run.backend().window("Form1")->visible);
    }
}

TEST(Numbers, NaNDoesNotConvert) {
    EXPECT_THROW(toInteger16(std::numeric_limits<double>::quiet_NaN()), RuntimeError);
    EXPECT_THROW(floorToInteger32(std::numeric_limits<double>::infinity()), RuntimeError);
    EXPECT_EQ(floorToInteger32(249.75), 249);
}

// Covers a zero divisor, a quotient near 1e616 that no double can hold, and a NaN operand. All
// three must raise the same kind of error instead of returning infinity or NaN.
TEST(Numbers, DivisionFaultsAreFloatingPointErrors) {
    EXPECT_EQ(divide(3885, 2), 1942.5);
    for (auto [a, b] : {std::pair{1.0, 0.0}, std::pair{1e308, 1e-308},
                        std::pair{std::numeric_limits<double>::quiet_NaN(), 2.0}}) {
        try {
            divide(a, b);
            // Reached only if divide returns normally.
            ADD_FAILURE() << a << "/" << b;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::FloatingPoint);
        }
    }
}

struct PauseCase {
    std::int32_t count;
    std::int32_t delayCounterAfter;
    bool overflows;

    friend void PrintTo(const PauseCase& c, std::ostream* os) { *os << "count " << c.count; }
};

class PauseCount : public ::testing::TestWithParam<PauseCase> {};

// Form1's Pause counts DelayCounter from 1 up past the count, testing every
// step: at the largest 32-bit count the last step overflows.
TEST_P(PauseCount, CountsUpPastTheCountOrOverflowsAtTheLastStep) {
    const PauseCase& c = GetParam();
    test::HeadlessRun run;
    // A local copy is passed, so the last check can tell whether Pause changed it.
    std::int32_t count = c.count;
    if (c.overflows) {
        try {
            run.form1().Pause(count);
            ADD_FAILURE() << "no overflow";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Overflow);
        }
    } else {
        EXPECT_EQ(run.form1().Pause(count), Status::Ok);
    }
    // Also holds after an overflow: the counter keeps the largest value, as the failing step is
    // not stored.
    EXPECT_EQ(run.form1().state().DelayCounter, c.delayCounterAfter);
    EXPECT_EQ(count, c.count); // read, never written
}

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

// Counts below 1 leave the counter at its starting 1. Largest - 1 is the last count whose final
// step still fits.
INSTANTIATE_TEST_SUITE_P(Counts, PauseCount,
                         ::testing::Values(PauseCase{-1, 1, false}, PauseCase{0, 1, false},
                                           PauseCase{1, 2, false}, PauseCase{500000, 500001, false},
                                           PauseCase{Largest - 1, Largest, false},
                                           PauseCase{Largest, Largest, true}));

} // namespace
} // namespace lc
