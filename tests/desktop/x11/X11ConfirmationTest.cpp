// When an X11 window's figures are confirmed, against a server that only
// records what it is asked and a clock that moves only when told: markers
// half way to the bound, waited for when a confirmation is due, and round
// trips only where no marker confirms enough. The bound itself is
// ConfirmationPolicy's (ConfirmationPolicyTest).
#include "desktop/x11/X11Confirmation.h"

#include <gtest/gtest.h>

#include <vector>

namespace lc {
namespace {

using namespace std::chrono_literals;
using Clock = X11Confirmation::Clock;
constexpr int Bound = ConfirmationPolicy::MaxUnconfirmed;

Clock::time_point fakeNow;
Clock::time_point readFakeClock() {
    return fakeNow;
}

struct RecordingServer : X11Confirmation::Server {
    unsigned sendMarker() override {
        sentAlone.push_back(++sequence);
        return sequence;
    }
    void awaitMarker(unsigned s) override { awaited.push_back(s); }
    void dropMarker(unsigned s) override { dropped.push_back(s); }
    void roundTrip() override { ++roundTrips; }
    void endIfLost() const override { ++lostChecks; }

    unsigned sequence = 0;
    std::vector<unsigned> sentAlone, awaited, dropped;
    int roundTrips = 0;
    mutable int lostChecks = 0;
};

class Confirming : public ::testing::Test {
protected:
    void SetUp() override {
        fakeNow = Clock::time_point(1h);
        confirmation.confirm(); // the age counts from here
    }
    // One call's figure, sent with the marker it was told to carry (numbered
    // as the server numbers markers, from 1).
    void figure() {
        if (confirmation.markNextFigure())
            confirmation.sent(++server.sequence);
        else
            confirmation.sent(std::nullopt);
    }
    // One call whose figure went through xcb, with no bytes to carry a marker.
    void figureWithoutBytes() { confirmation.sent(std::nullopt); }

    RecordingServer server;
    X11Confirmation confirmation{server, readFakeClock};
};

TEST_F(Confirming, AFigureHalfWayToTheBoundCarriesAMarker) {
    for (int i = 1; i < X11Confirmation::MarkerAfter; ++i) {
        EXPECT_FALSE(confirmation.markNextFigure()) << "before call " << i;
        figure();
    }
    EXPECT_TRUE(confirmation.markNextFigure());
    figure();
    EXPECT_TRUE(confirmation.markerOut());
    EXPECT_FALSE(confirmation.markNextFigure()) << "one marker out at a time";
    EXPECT_TRUE(server.sentAlone.empty());
}

TEST_F(Confirming, WithoutAFigureToCarryItTheMarkerGoesAlone) {
    for (int i = 1; i < X11Confirmation::MarkerAfter; ++i)
        figureWithoutBytes();
    EXPECT_TRUE(server.sentAlone.empty());
    figureWithoutBytes();
    EXPECT_EQ(server.sentAlone.size(), 1u);
    EXPECT_TRUE(confirmation.markerOut());
    for (int i = 0; i < 10; ++i)
        figureWithoutBytes();
    EXPECT_EQ(server.sentAlone.size(), 1u) << "one marker out at a time";
}

// The due confirmation waits for the marker's reply, not for a round trip:
// the calls sent after the marker stay unconfirmed.
TEST_F(Confirming, ADueConfirmationWaitsForTheMarkerOnly) {
    for (int i = 0; i < Bound; ++i)
        figure();
    EXPECT_TRUE(server.awaited.empty());
    EXPECT_EQ(confirmation.unconfirmed(), Bound);
    figure();
    ASSERT_EQ(server.awaited.size(), 1u);
    EXPECT_EQ(server.awaited[0], 1u) << "the marker the 32nd call carried";
    EXPECT_EQ(server.roundTrips, 0);
    EXPECT_EQ(confirmation.unconfirmed(), Bound + 1 - X11Confirmation::MarkerAfter);
    EXPECT_FALSE(confirmation.markerOut());
}

// Quick calls without end: none runs more than the bound ahead of the
// server, and markers alone keep it so.
TEST_F(Confirming, ALongRunOfQuickCallsStaysWithinTheBoundOnMarkersAlone) {
    int highest = 0;
    for (int i = 0; i < 1000; ++i) {
        figure();
        highest = std::max(highest, confirmation.unconfirmed());
        fakeNow += 1us;
    }
    EXPECT_LE(highest, Bound);
    EXPECT_GE(server.awaited.size(), 1000u / Bound);
    EXPECT_EQ(server.roundTrips, 0);
}

// A marker answers for the calls up to it; their age counts from when it was
// sent, so a confirmation due by age after it is a round trip all the same.
TEST_F(Confirming, AMarkerOlderThanTheBoundIsFollowedByARoundTrip) {
    for (int i = 0; i < X11Confirmation::MarkerAfter; ++i)
        figure();
    ASSERT_TRUE(confirmation.markerOut());
    fakeNow += ConfirmationPolicy::MaxAge + 1us;
    figure();
    EXPECT_EQ(server.awaited.size(), 1u);
    EXPECT_EQ(server.roundTrips, 1);
    EXPECT_EQ(confirmation.unconfirmed(), 0);
}

TEST_F(Confirming, SlowCallsAreConfirmedOnceTheBoundsAgeIsPast) {
    figure();
    fakeNow += ConfirmationPolicy::MaxAge;
    figure();
    EXPECT_EQ(server.roundTrips, 0) << "exactly the bound's age is not older";
    fakeNow += 1us;
    figure();
    EXPECT_EQ(server.roundTrips, 1);
    EXPECT_EQ(confirmation.unconfirmed(), 0);
}

// A confirmation asked for drops the marker's reply: the round trip answers
// for everything.
TEST_F(Confirming, ConfirmDropsTheMarkerAndMakesOneRoundTrip) {
    for (int i = 0; i < X11Confirmation::MarkerAfter + 3; ++i)
        figure();
    ASSERT_TRUE(confirmation.markerOut());
    confirmation.confirm();
    EXPECT_EQ(server.dropped, std::vector<unsigned>{1u});
    EXPECT_TRUE(server.awaited.empty());
    EXPECT_EQ(server.roundTrips, 1);
    EXPECT_EQ(confirmation.unconfirmed(), 0);
    EXPECT_FALSE(confirmation.markerOut());
}

// Nothing sent since the last confirmation: no round trip, but a lost display
// is still looked for.
TEST_F(Confirming, ConfirmingNothingMakesNoRoundTrip) {
    const int checks = server.lostChecks;
    confirmation.confirm();
    EXPECT_EQ(server.roundTrips, 0);
    EXPECT_GT(server.lostChecks, checks);
}

TEST_F(Confirming, EveryCallLooksForALostDisplay) {
    const int checks = server.lostChecks;
    for (int i = 0; i < 5; ++i)
        figure();
    EXPECT_GE(server.lostChecks, checks + 5);
}

} // namespace
} // namespace lc
