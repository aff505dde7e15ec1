/*
 * Converts doubles to 16-bit and 32-bit integers and divides them, throwing RuntimeError in place
 * of returning a wrapped, infinite or NaN result.
 */
#include "Numbers.h"

#include "core/RuntimeError.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace lc {

std::int16_t toInteger16(double value) {
    // nearbyint rounds in the default mode, to nearest with ties to even.
    const double rounded = std::nearbyint(value);
    // Tested after rounding, so 32767.4 passes as 32767 while 32767.5 rounds to 32768 and throws.
    // NaN fails both comparisons, hence the negated form.
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
          rounded <= std::numeric_limits<std::int16_t>::max()))
        throw RuntimeError(ErrorKind::Overflow, "value does not fit a 16-bit integer");
    return static_cast<std::int16_t>(rounded);
}

std::int32_t floorToInteger32(double value) {
    // A plain cast would turn -2.5 into -2; floor gives -3.
    const double floored = std::floor(value);
    if (!(floored >= std::numeric_limits<std::int32_t>::min() &&
          floored <= std::numeric_limits<std::int32_t>::max()))
        throw RuntimeError(ErrorKind::Overflow, "value does not fit a 32-bit integer");
    return static_cast<std::int32_t>(floored);
}

double divide(double dividend, double divisor) {
    if (divisor == 0.0)
        throw RuntimeError(ErrorKind::FloatingPoint, "division by zero");
    const double quotient = dividend / divisor;
    // Infinity over infinity ends here, while 1e308 / 0.1 throws below.
    if (std::isnan(quotient))
        throw RuntimeError(ErrorKind::FloatingPoint, "invalid operation in a division");
    if (std::isinf(quotient))
        throw RuntimeError(ErrorKind::FloatingPoint, "overflow in a division");
    return quotient;
}

} // namespace lc
