#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>

namespace lc::test {

// The seed of a random test: LINECIRCLE_SEED when set, so that a printed seed
// replays its run; a fresh one otherwise.
inline std::uint64_t seedForThisRun() {
    if (const char* s = std::getenv("LINECIRCLE_SEED"); s && *s)
        return std::strtoull(s, nullptr, 0);
    return std::random_device{}() * 0x100000001ull ^ std::random_device{}();
}

} // namespace lc::test
