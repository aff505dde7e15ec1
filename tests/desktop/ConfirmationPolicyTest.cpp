#include "desktop/ConfirmationPolicy.h"

#include <gtest/gtest.h>

namespace lc {
namespace {

using namespace std::chrono_literals;
using Clock = ConfirmationPolicy::Clock;

// Calls sent at given times after a confirmation at t0: which of them are due.
struct Case {
    const char* name;
    std::vector<std::chrono::microseconds> sentAt;
    std::vector<bool> due;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class Confirmation : public ::testing::TestWithParam<Case> {};

TEST_P(Confirmation, IsDueOnlyPastTheBounds) {
    const Case& c = GetParam();
    ConfirmationPolicy policy;
    const Clock::time_point t0 = Clock::now();
    policy.confirmed(t0);
    std::vector<bool> due;
    for (auto at : c.sentAt) {
        due.push_back(policy.sent(t0 + at));
        if (due.back())
            policy.confirmed(t0 + at);
    }
    EXPECT_EQ(due, c.due);
}

std::vector<std::chrono::microseconds> every(std::chrono::microseconds step, int n) {
    std::vector<std::chrono::microseconds> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(step * i);
    return out;
}

std::vector<bool> dueAt(std::initializer_list<int> indices, int n) {
    std::vector<bool> out(std::size_t(n), false);
    for (int i : indices)
        out[std::size_t(i)] = true;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Confirmation,
    ::testing::Values(
        // Quick calls: the 65th unconfirmed one confirms, then the count starts again.
        Case{"SixtyFiveQuickCalls", every(1us, 130), dueAt({64, 129}, 130)},
        // Slow calls: the first sent more than 4 ms after the last confirmation.
        Case{"OneCallAMillisecond", every(1000us, 10), dueAt({4, 9}, 10)},
        Case{"ExactlyFourMillisecondsIsNotOlder", {4000us, 4001us}, {false, true}},
        Case{"AfterALongWait", {10s}, {true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Confirmation, AConfirmationStartsTheCountAgain) {
    ConfirmationPolicy policy;
    const Clock::time_point t0 = Clock::now();
    policy.confirmed(t0);
    for (int i = 0; i < 10; ++i)
        policy.sent(t0);
    EXPECT_EQ(policy.unconfirmed(), 10);
    policy.confirmed(t0);
    EXPECT_EQ(policy.unconfirmed(), 0);
}

// Confirming up to a request sent earlier leaves the calls sent after it
// counted, and its age counts from when it was sent, not from now.
TEST(Confirmation, APartConfirmedLeavesTheLaterCallsAndTheirAge) {
    ConfirmationPolicy policy;
    const Clock::time_point t0 = Clock::now();
    policy.confirmed(t0);
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(policy.sent(t0 + 1us * i));
    policy.confirmedUpTo(t0 + 20us, 20);
    EXPECT_EQ(policy.unconfirmed(), 20);
    int calls = 0;
    while (!policy.sent(t0 + 100us))
        ++calls;
    EXPECT_EQ(calls, 44) << "due at the 65th unconfirmed call";
    policy.confirmedUpTo(t0 + 100us, 1);
    EXPECT_FALSE(policy.due(t0 + 4100us));
    EXPECT_TRUE(policy.due(t0 + 4101us)) << "4 ms after the part confirmed was sent";
}

} // namespace
} // namespace lc
