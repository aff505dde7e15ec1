/*
 * Raises the soft descriptor limit as far as the hard one permits and reports a shortfall; an
 * unreadable limit counts as none.
 */
#include "OpenFileLimit.h"

#include <sys/resource.h>

#include <algorithm>

namespace lc {

std::optional<long> openFileLimitBelow(long needed) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::nullopt;
    const auto wanted = rlim_t(needed);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
        return std::nullopt;
    // With soft 1024, hard 4096 and 8192 needed, this raises to 4096 and returns 4096.
    const rlim_t raised =
        limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
    if (raised > limit.rlim_cur) {
        rlimit higher = limit;
        higher.rlim_cur = raised;
        if (::setrlimit(RLIMIT_NOFILE, &higher) == 0)
            limit.rlim_cur = raised;
    }
    if (limit.rlim_cur >= wanted)
        return std::nullopt;
    return long(limit.rlim_cur);
}

} // namespace lc
