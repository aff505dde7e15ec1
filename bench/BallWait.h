#pragma once

#include <cstdint>
#include <cstdlib>

// The ball's wait as the baselines perform it: n overflow-checked additions,
// each stored. One out-of-line copy, aligned alike in every baseline, so that
// the loop runs at the same speed in each of them.
namespace bench {
inline volatile std::int32_t counter;

[[gnu::noinline, gnu::aligned(64)]] inline void BallWait(std::int32_t n) {
    counter = 1;
    do {
        std::int32_t next;
        if (__builtin_add_overflow(counter, 1, &next))
            std::abort();
        counter = next;
    } while (counter <= n);
}
} // namespace bench
