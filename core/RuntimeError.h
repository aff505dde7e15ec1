#pragma once

#include <stdexcept>
#include <string>

namespace lc {

enum class ErrorKind {
    CallFailed,      // a call into a window reported failure
    Overflow,        // a whole number left its range
    FloatingPoint,   // an invalid operation, division by zero or overflow in a division
    InvalidArgument, // an argument outside what the operation takes
};

const char* errorName(ErrorKind kind);

// The run-time error. Program code never catches it: it unwinds the running
// handler and the run time reports it and ends the program.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(ErrorKind kind, const std::string& detail);
    ErrorKind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }

private:
    ErrorKind kind_;
    std::string detail_;
};

// The outcome every call into a window reports; callers test it at once.
enum class Status { Ok, Failed };

// Raises a failed status as the run-time error, naming the call.
inline void check(Status status, const char* call) {
    if (status != Status::Ok)
        throw RuntimeError(ErrorKind::CallFailed, std::string(call) + " failed");
}

} // namespace lc
