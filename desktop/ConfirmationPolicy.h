#pragma once

#include <chrono>

namespace lc {

// When drawing already sent to the display server must be confirmed by a round
// trip: once the last confirmation is older than MaxAge, or more than
// MaxUnconfirmed calls wait for one. So no figure runs more than that far ahead
// of what the server has drawn, while most calls cost no round trip. Part of
// every presenter's contract, whatever the window system.
class ConfirmationPolicy {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds MaxAge{4};
    static constexpr int MaxUnconfirmed = 64;

    // One call was sent at now; true when a confirmation is due before it returns.
    bool sent(Clock::time_point now) {
        ++unconfirmed_;
        return due(now);
    }
    bool due(Clock::time_point now) const {
        return unconfirmed_ > MaxUnconfirmed || now - lastConfirmed_ > MaxAge;
    }
    // Everything sent up to now is confirmed.
    void confirmed(Clock::time_point now) {
        lastConfirmed_ = now;
        unconfirmed_ = 0;
    }
    // Part of it is confirmed: everything up to a request sent at sentAt (the
    // age counts from then), with `later` calls sent since still unconfirmed.
    void confirmedUpTo(Clock::time_point sentAt, int later) {
        lastConfirmed_ = sentAt;
        unconfirmed_ = later;
    }
    int unconfirmed() const { return unconfirmed_; }

private:
    Clock::time_point lastConfirmed_{};
    int unconfirmed_ = 0;
};

} // namespace lc
