// Where buttons sit and the order the keyboard visits them.
#include "runtime/ButtonLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lc {
namespace {

ButtonDescription button(const char* name, int tabIndex, int left = 0) {
    return {.name = name,
            .caption = name,
            .left = left,
            .width = 100,
            .height = 100,
            .tabIndex = tabIndex};
}

// b1 and b2 share index 1 and must keep their listed order, so equal indexes may not be swapped by
// the sorting.
TEST(TabOrder, ByTabIndexThenAsListed) {
    const FormDescription form{.name = "F",
                               .caption = "F",
                               .buttons = {button("c", 2), button("a", 0), button("b1", 1),
                                           button("b2", 1), button("d", 3)}};
    std::vector<std::string> names;
    for (const ButtonDescription* b : tabOrder(form))
        names.emplace_back(b->name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b1", "b2", "c", "d"}));
}

// Two buttons that meet in twips meet in pixels too, whatever the scale.
TEST(ButtonRect, NeighboursMeetWithoutGapOrOverlap) {
    for (const double twipsPerPixel : {15.0, 12.0, 10.0, 7.5}) {
        const TwipMapping m(twipsPerPixel);
        // Steps of 7 twips put the shared edge at many different fractions of a pixel. Rounding
        // position and width separately would fail here: at 15 twips a pixel and left 14, 0.93 and
        // 67.53 round to 1 and 68, ending at 69, while the neighbour starts at 1027 / 15 = 68.47,
        // rounded to 68.
        for (int left = 0; left < 200; left += 7) {
            const QRect a =
                buttonRect({.name = "a", .left = left, .width = 1013, .height = 375}, m);
            const QRect b =
                buttonRect({.name = "b", .left = left + 1013, .width = 1013, .height = 375}, m);
            EXPECT_EQ(a.right() + 1, b.left()) << twipsPerPixel << " " << left;
        }
    }
}

} // namespace
} // namespace lc
