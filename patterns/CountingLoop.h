#pragma once

#include "core/RuntimeError.h"

#include <cstdint>
#include <optional>

namespace lc {

// Runs body for counter = start, start + step, ... while counter <= end. Start,
// end and step are fixed before the first pass; the counter is a field of the
// window's state and is left at the first value past the end.
template <typename Body>
void countingLoop(std::optional<std::int32_t>& counter, std::int32_t start, double end,
                  std::int32_t step, Body&& body) {
    counter = start;
    while (static_cast<double>(*counter) <= end) {
        body(*counter);
        std::int32_t next;
        if (__builtin_add_overflow(*counter, step, &next))
            throw RuntimeError(ErrorKind::Overflow, "loop counter");
        counter = next;
    }
}

} // namespace lc
