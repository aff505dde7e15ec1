/*
 * Composes the text that what() returns from an error's kind and detail.
 */
#include "RuntimeError.h"

namespace lc {

const char* errorName(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::CallFailed:
        return "Call failed";
    case ErrorKind::Overflow:
        return "Overflow";
    case ErrorKind::FloatingPoint:
        return "Floating-point error";
    case ErrorKind::InvalidArgument:
        return "Invalid argument";
    }
    // Reached only by a value outside the enumeration.
    return "Unknown error";
}

// Detail "Line failed" gives "Call failed: Line failed"; an empty one drops the colon too.
RuntimeError::RuntimeError(ErrorKind kind, const std::string& detail)
    : std::runtime_error(detail.empty() ? std::string(errorName(kind))
                                        : std::string(errorName(kind)) + ": " + detail),
      kind_(kind), detail_(detail) {}

} // namespace lc
