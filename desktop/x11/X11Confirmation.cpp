#include "X11Confirmation.h"

namespace lc {

// No call is more than MaxUnconfirmed calls ahead of the server, marker or not.
void X11Confirmation::sent(std::optional<unsigned> marker) {
    server_.endIfLost();
    const Clock::time_point now = now_();
    const bool due = policy_.sent(now);
    if (marker)
        marker_ = Marker{*marker, now, policy_.unconfirmed()};
    if (due)
        confirmDue();
    else if (!marker_ && policy_.unconfirmed() >= MarkerAfter)
        marker_ = Marker{server_.sendMarker(), now, policy_.unconfirmed()};
}

void X11Confirmation::confirmDue() {
    if (marker_) {
        server_.awaitMarker(marker_->sequence);
        policy_.confirmedUpTo(marker_->sent, policy_.unconfirmed() - marker_->calls);
        marker_.reset();
        server_.endIfLost();
    }
    // Due by age even so, or no marker out: everything, at once.
    if (policy_.due(now_()))
        confirm();
}

void X11Confirmation::confirm() {
    if (marker_) { // the round trip below confirms it too
        server_.dropMarker(marker_->sequence);
        marker_.reset();
    }
    if (policy_.unconfirmed() > 0)
        server_.roundTrip();
    server_.endIfLost();
    policy_.confirmed(now_());
}

} // namespace lc
