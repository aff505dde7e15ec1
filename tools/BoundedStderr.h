#pragma once

#include <streambuf>
#include <string>

namespace lc::trace {

// The tool's stderr as a stream buffer whose every flush waits a bounded time
// for room (writeBounded): a pipe that nobody reads cannot hold the tool's end.
class BoundedStderr : public std::streambuf {
protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::string pending_;
};

} // namespace lc::trace
