#pragma once

#include <optional>

namespace lc {

// The toolkit and the libraries under it open descriptors as they start and
// abort (or report something else) when one is refused: a limit too low for a
// program is best found before they start. Raises the soft limit of open files
// toward `needed` where the hard limit allows it; returns the limit when it
// stays below `needed`.
std::optional<long> openFileLimitBelow(long needed);

} // namespace lc
