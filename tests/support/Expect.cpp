#include "Expect.h"

#include <iomanip>

namespace lc {

namespace {
struct Printer {
    std::ostream& os;
    void operator()(const ShowCall&) { os << "Show"; }
    void operator()(const ScaleWidthCall& c) { os << "ScaleWidth " << c.value; }
    void operator()(const ScaleHeightCall& c) { os << "ScaleHeight " << c.value; }
    void operator()(const BackColorCall& c) {
        os << "BackColor " << std::hex << c.value.value << std::dec;
    }
    void operator()(const LineCall& c) {
        os << "Line " << c.flags << " " << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2 << " "
           << std::hex << c.color.value << std::dec;
    }
    void operator()(const CircleCall& c) {
        os << "Circle " << c.flags << " " << c.x << " " << c.y << " " << c.radius << " " << std::hex
           << c.color.value << std::dec;
    }
    void operator()(const PauseCall& c) { os << "Pause " << c.count; }
};
} // namespace

std::ostream& operator<<(std::ostream& os, const CallArgs& args) {
    std::visit(Printer{os}, args);
    return os;
}

std::ostream& operator<<(std::ostream& os, const Call& call) {
    return os << call.form << " " << call.args;
}

namespace test {
std::vector<CallArgs> argsOf(const std::vector<Call>& calls) {
    std::vector<CallArgs> out;
    out.reserve(calls.size());
    for (const Call& c : calls)
        out.push_back(c.args);
    return out;
}
} // namespace test

} // namespace lc
