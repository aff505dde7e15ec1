// The palette entries the routines use, and what an entry past it raises.
#include "core/Palette.h"
#include "core/RuntimeError.h"

#include <gtest/gtest.h>

namespace lc {
namespace {

TEST(Palette, UsedEntriesAreNavyGreenAndRed) {
    EXPECT_EQ(PaletteColor(1), Color{0x00800000});
    EXPECT_EQ(PaletteColor(2), Color{0x00008000});
    EXPECT_EQ(PaletteColor(12), Color{0x000000FF});
    EXPECT_EQ(PaletteColor(0), Color{0x00000000});
    EXPECT_EQ(PaletteColor(15), Color{0x00FFFFFF});
}

TEST(Palette, OutOfRangeIsARuntimeError) {
    for (int n : {-1, 16, 1000}) {
        try {
            PaletteColor(n);
            ADD_FAILURE() << n;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::InvalidArgument);
        }
    }
}

} // namespace
} // namespace lc
