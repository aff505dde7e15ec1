#include "desktop/ProgramState.h"
#include "desktop/ResourceLimits.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <new>
#include <ostream>
#include <thread>
#include <unistd.h>

namespace lc {
namespace {

// Memory refused where nothing catches it: the program's own line and
// status, not the C++ run time's abort.
struct Case {
    const char* label;
    bool platformStarting;
    bool runtimeErrorReported;
    int status;
    const char* stderrPattern;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }
};

// As from the toolkit's event loop: nothing between the throw and the run
// time's terminate.
template <typename T> void throwUncaught(T thrown) {
    std::thread([thrown] { throw thrown; }).join();
}

class OutOfMemoryEnd : public ::testing::TestWithParam<Case> {
protected:
    // The toolkit's note on an unset runtime folder would be a second line.
    static void SetUpTestSuite() {
        static char folder[] = "/tmp/lc-oom-XXXXXX";
        if (::mkdtemp(folder) != nullptr)
            ::setenv("XDG_RUNTIME_DIR", folder, 1);
    }
    static void TearDownTestSuite() {
        if (const char* folder = std::getenv("XDG_RUNTIME_DIR"))
            ::rmdir(folder);
    }
};

TEST_P(OutOfMemoryEnd, EndsWithOneLineAndItsStatus) {
    const Case& c = GetParam();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ProgramState& state = programState();
            state.platformStarting = c.platformStarting;
            state.runtimeErrorReported = c.runtimeErrorReported;
            installOutOfMemoryEnd();
            throwUncaught(std::bad_alloc());
        },
        ::testing::ExitedWithCode(c.status), c.stderrPattern);
}

INSTANTIATE_TEST_SUITE_P(States, OutOfMemoryEnd,
                         ::testing::Values(Case{"WhileThePlatformStarts", true, false, 2,
                                                "^linecircle: Cannot allocate memory\n$"},
                                           Case{"WhileRunning", false, false, 1,
                                                "^linecircle: Cannot allocate memory\n$"},
                                           // The error's line is out: no second one.
                                           Case{"AfterARunTimeError", false, true, 1, "^$"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(OutOfMemoryEndOthers, AnotherExceptionStillAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            installOutOfMemoryEnd();
            throwUncaught(42);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

} // namespace
} // namespace lc
