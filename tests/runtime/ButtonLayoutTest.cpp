// Where buttons sit and the order the keyboard visits them.
#include "runtime/ButtonLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lc {
namespace {

ButtonDescription button(const char* name, int tabIndex, int left = 0) {
    return ButtonDescription{name, name, left, 0, 100, 100, tabIndex, nullptr};
}

// b1 and b2 share index 1 and must keep their listed order, so the ordering has to be stable.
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
    // Most edges fall between pixels here, which shows whether edges or widths are rounded. At 15
    // twips a pixel and left 14, rounding the width apart would end a at 1 + 68 = 69, while b
    // starts at 1027 / 15 = 68.47, so at 68: an overlap.
    for (const double twipsPerPixel : {15.0, 12.0, 10.0, 7.5}) {
        const TwipMapping m(twipsPerPixel);
        for (int left = 0; left < 200; left += 7) {
            const QRect a =
                buttonRect(ButtonDescription{"a", "a", left, 0, 1013, 375, 0, nullptr}, m);
            const QRect b =
                buttonRect(ButtonDescription{"b", "b", left + 1013, 0, 1013, 375, 1, nullptr}, m);
            // QRect::right() is the last column inside the rectangle, hence the 1.
            EXPECT_EQ(a.right() + 1, b.left()) << twipsPerPixel << " " << left;
        }
    }
}

} // namespace
} // namespace lc
