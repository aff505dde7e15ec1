/*
 * Counts sends since the last confirmation and reports when that count or the elapsed time exceeds
 * its limit.
 */
#include "ConfirmationPolicy.h"

namespace lc {

bool ConfirmationPolicy::sent(Clock::time_point now) {
    ++unconfirmed_;
    return unconfirmed_ > MaxUnconfirmed || now - lastConfirmed_ > MaxAge;
}

void ConfirmationPolicy::confirmed(Clock::time_point now) {
    lastConfirmed_ = now;
    unconfirmed_ = 0;
}

} // namespace lc
