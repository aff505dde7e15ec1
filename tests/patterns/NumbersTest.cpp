#include "patterns/Numbers.h"
#include "surface/RuntimeError.h"
#include "tests/support/HeadlessRun.h"

#include <gtest/gtest.h>

#include <limits>

namespace lc {
namespace {

struct HeightCase {
    float reported;
    std::int16_t saved;

    friend void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.reported; }
};

class Form2Height : public ::testing::TestWithParam<HeightCase> {};

// The conversion as Form2's Load does it, on the height the window reports.
TEST_P(Form2Height, RoundsToNearestHalvesToEven) {
    test::HeadlessRun run({.form2 = QSizeF(4995, GetParam().reported)});
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.form2().state().SavedHeight, GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Heights, Form2Height,
                         ::testing::Values(HeightCase{3870.4f, 3870}, HeightCase{3870.5f, 3870},
                                           HeightCase{3870.6f, 3871}, HeightCase{3871.5f, 3872},
                                           HeightCase{32767.4f, 32767}, HeightCase{0, 0},
                                           HeightCase{-32768.5f, -32768}));

TEST(Form2Height, PastTheRangeTheLoadRaisesOverflow) {
    for (float h : {32767.5f, 32768.0f, 1e9f, -32769.0f}) {
        test::HeadlessRun run({.form2 = QSizeF(4995, h)});
        EXPECT_FALSE(run.started()) << h;
        ASSERT_TRUE(run.backend().error()) << h;
        EXPECT_EQ(run.backend().error()->kind(), ErrorKind::Overflow);
        EXPECT_FALSE(run.backend().window("Form1")->visible);
    }
}

TEST(Numbers, NaNDoesNotConvert) {
    EXPECT_THROW(ToInteger16(std::numeric_limits<double>::quiet_NaN()), RuntimeError);
    EXPECT_THROW(FloorToInteger32(std::numeric_limits<double>::infinity()), RuntimeError);
    EXPECT_EQ(FloorToInteger32(249.75), 249);
}

TEST(Numbers, DivisionFaultsAreFloatingPointErrors) {
    EXPECT_EQ(Divide(3885, 2), 1942.5);
    for (auto [a, b] : {std::pair{1.0, 0.0}, std::pair{1e308, 1e-308},
                        std::pair{std::numeric_limits<double>::quiet_NaN(), 2.0}}) {
        try {
            Divide(a, b);
            ADD_FAILURE() << a << "/" << b;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::FloatingPoint);
        }
    }
}

} // namespace
} // namespace lc
