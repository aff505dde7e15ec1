#pragma once

#include <cstdint>

namespace lc {

// Bits of the first argument of Line and Circle.
namespace Flag {
inline constexpr std::int32_t ColorGiven = 0x02;
inline constexpr std::int32_t StartGiven = 0x04; // Line only; always set
inline constexpr std::int32_t OutlineBox = 0x10; // Line only
inline constexpr std::int32_t FilledBox = 0x20;  // Line only
} // namespace Flag

} // namespace lc
