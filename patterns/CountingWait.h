#pragma once

#include "core/RuntimeError.h"

#include <cstdint>

namespace lc {

// The counting wait, on any counter: set it to 1, then, for a count of 1 or
// more, add 1 and store it until it exceeds the count (count additions). An
// addition past the 32-bit range raises Overflow instead of wrapping. Each step
// reads and stores the counter through Counter, so a volatile counter keeps
// every step in the generated code.
template <typename Counter> void countOn(Counter& counter, std::int32_t count) {
    counter = 1;
    if (count < 1)
        return;
    do {
        std::int32_t next;
        if (__builtin_add_overflow(static_cast<std::int32_t>(counter), 1, &next))
            throw RuntimeError(ErrorKind::Overflow, "DelayCounter");
        counter = next;
    } while (counter <= count);
}

} // namespace lc
