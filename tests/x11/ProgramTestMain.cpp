// Test main for the tests that run the built program: each test program gets a
// private X server with no window manager, and the program under test is
// started on it.
#include "tests/x11/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    lc::test::XvfbServer server;
    if (!server.running()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    return RUN_ALL_TESTS();
}
