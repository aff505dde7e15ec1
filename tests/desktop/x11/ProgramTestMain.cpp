// Test main for the tests that run the built program: each test program gets a
// private X server with no window manager, and the program under test is
// started on it.
#include "tests/desktop/support/XvfbServer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    return lc::test::RunTestsOnPrivateServer(argc, argv, [] { return RUN_ALL_TESTS(); });
}
