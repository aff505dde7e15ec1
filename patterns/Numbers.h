#pragma once

#include <cstdint>

namespace lc {

// To a 16-bit integer: the nearest whole number, halves to the even one.
// Raises Overflow for a value outside -32768..32767 (and for NaN).
std::int16_t toInteger16(double value);

// To a 32-bit integer, truncating toward minus infinity; Overflow out of range.
std::int32_t floorToInteger32(double value);

// Fractional division, tested for an invalid operation, a division by zero and
// an overflow, each raised as FloatingPoint.
double divide(double dividend, double divisor);

} // namespace lc
