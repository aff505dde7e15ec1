// A failed status becomes the run-time error naming the call; an ok one nothing.
#include "core/RuntimeError.h"

#include <gtest/gtest.h>

namespace lc {
namespace {

TEST(Check, AnOkStatusRaisesNothing) {
    EXPECT_NO_THROW(check(Status::Ok, "Line"));
}

TEST(Check, AFailedStatusRaisesCallFailedNamingTheCall) {
    try {
        check(Status::Failed, "Circle");
        // Reached only if check returns; without it, a check that raises nothing would pass the
        // test.
        ADD_FAILURE() << "no error raised";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::CallFailed);
        // The detail is the call's name followed by "failed"; what() puts the kind's name and a
        // colon before it.
        EXPECT_EQ(e.detail(), "Circle failed");
        EXPECT_STREQ(e.what(), "Call failed: Circle failed");
    }
}

TEST(RuntimeError, EachKindHasItsOwnNameAndAnEmptyDetailShowsTheNameAlone) {
    // A new kind has to be added here by hand, or neither loop below covers it.
    const ErrorKind kinds[] = {ErrorKind::CallFailed, ErrorKind::Overflow, ErrorKind::FloatingPoint,
                               ErrorKind::InvalidArgument};
    for (ErrorKind a : kinds) {
        EXPECT_STREQ(RuntimeError(a, "").what(), errorName(a));
        for (ErrorKind b : kinds)
            if (a != b) {
                EXPECT_STRNE(errorName(a), errorName(b));
            }
    }
}

} // namespace
} // namespace lc
