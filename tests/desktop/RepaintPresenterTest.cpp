// The toolkit's repaint as a presenter, with the toolkit's connection as a
// window system supplies it (or not): what is repainted, sent and confirmed.
// The bound itself is ConfirmationPolicy's (ConfirmationPolicyTest).
#include "desktop/RepaintPresenter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace lc {
namespace {

using namespace std::chrono_literals;

struct Toolkit {
    std::vector<QRegion> repainted;
    int sends = 0, roundTrips = 0;
    RepaintPresenter::RepaintFn repaint() {
        return [this](const QRegion& r) { repainted.push_back(r); };
    }
    RepaintPresenter::ToolkitConnection connection(bool withRoundTrip) {
        RepaintPresenter::ToolkitConnection c{.send = [this] { ++sends; }, .roundTrip = {}};
        if (withRoundTrip)
            c.roundTrip = [this] { ++roundTrips; };
        return c;
    }
};

const QImage Image(40, 30, QImage::Format_RGB32);

TEST(RepaintPresenter, EachFigureIsRepaintedAndSentAtOnce) {
    Toolkit toolkit;
    RepaintPresenter presenter(toolkit.repaint(), true, toolkit.connection(false));
    const QRegion figure(QRect(2, 3, 4, 5));
    presenter.present(Image, figure);
    ASSERT_EQ(toolkit.repainted.size(), 1u);
    EXPECT_EQ(toolkit.repainted[0], figure);
    EXPECT_EQ(toolkit.sends, 1);
}

// Where the window system offers no round trip, confirming is sending.
TEST(RepaintPresenter, WithoutARoundTripConfirmingSends) {
    Toolkit toolkit;
    RepaintPresenter presenter(toolkit.repaint(), true, toolkit.connection(false));
    presenter.confirm();
    EXPECT_EQ(toolkit.sends, 1);
    for (int i = 0; i < 200; ++i)
        presenter.present(Image, QRegion(0, 0, 1, 1));
    EXPECT_EQ(toolkit.sends, 201);
}

TEST(RepaintPresenter, ConfirmMakesARoundTripOnlyForWhatWasSent) {
    Toolkit toolkit;
    RepaintPresenter presenter(toolkit.repaint(), true, toolkit.connection(true));
    presenter.present(Image, QRegion(0, 0, 1, 1));
    presenter.confirm();
    EXPECT_EQ(toolkit.roundTrips, 1);
    EXPECT_EQ(presenter.unconfirmed(), 0);
    presenter.confirm();
    EXPECT_EQ(toolkit.roundTrips, 1) << "a round trip with nothing sent since the last";
}

// Quick calls: a round trip at the latest at the 65th unconfirmed one.
TEST(RepaintPresenter, QuickCallsStayWithinTheBound) {
    Toolkit toolkit;
    RepaintPresenter presenter(toolkit.repaint(), true, toolkit.connection(true));
    presenter.confirm();
    int highest = 0;
    for (int i = 0; i < 1000; ++i) {
        presenter.present(Image, QRegion(0, 0, 1, 1));
        highest = std::max(highest, presenter.unconfirmed());
    }
    EXPECT_LE(highest, ConfirmationPolicy::MaxUnconfirmed);
    EXPECT_GE(toolkit.roundTrips, 1000 / (ConfirmationPolicy::MaxUnconfirmed + 1));
}

TEST(RepaintPresenter, ACallPastTheBoundsAgeMakesARoundTrip) {
    Toolkit toolkit;
    RepaintPresenter presenter(toolkit.repaint(), true, toolkit.connection(true));
    presenter.confirm();
    std::this_thread::sleep_for(ConfirmationPolicy::MaxAge + 1ms);
    presenter.present(Image, QRegion(0, 0, 1, 1));
    EXPECT_EQ(toolkit.roundTrips, 1);
    EXPECT_EQ(presenter.unconfirmed(), 0);
}

} // namespace
} // namespace lc
