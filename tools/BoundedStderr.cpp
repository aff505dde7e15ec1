#include "BoundedStderr.h"

#include "core/BoundedWrite.h"

#include <unistd.h>

#include <chrono>

namespace lc::trace {

namespace {
// Every line the tool writes on stderr ends it, or is a toolkit failure just
// before its end: a second is long enough for any reader that reads.
constexpr std::chrono::seconds Wait(1);
} // namespace

BoundedStderr::int_type BoundedStderr::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        pending_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize BoundedStderr::xsputn(const char* s, std::streamsize n) {
    pending_.append(s, std::size_t(n));
    return n;
}

int BoundedStderr::sync() {
    const bool written = writeBounded(STDERR_FILENO, pending_, Wait);
    pending_.clear();
    return written ? 0 : -1;
}

} // namespace lc::trace
