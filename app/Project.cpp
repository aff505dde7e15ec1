/*
 * Describes both forms as plain data: sizes, colours, pen widths, buttons, and the functions that
 * create, load and click them. form1() and form2() each fill one description, using make and
 * memberHandler to bind a concrete class to the common types. Project() joins the two and hands
 * out the same object on every call.
 */
#include "Project.h"

#include "app/Form1.h"
#include "app/Form2.h"

#include <QtGlobal>

namespace lc {

namespace {
// Returns the concrete form as a Form pointer, so descriptions of different classes can hold
// creators of one signature.
template <typename F> std::unique_ptr<Form> make() {
    return std::make_unique<F>();
}

// Measures are in twips, 15 to a pixel, so 5000 x 3870 gives a client area of 333 x 258 pixels.
// The bottom row of buttons ends at 3480 + 370 = 3850, just inside it.
FormDescription form1() {
    using F = Form1;
    // QT_TRANSLATE_NOOP only marks a text for extraction and leaves the literal as it is; a later
    // lookup must use the same "Button" context.
    return FormDescription{
        .name = "Form1",
        .caption = "Form1",
        .clientWidth = 5000,
        .clientHeight = 3870,
        .foreColor = Color::fromRgb(0, 0, 255),
        .backColor = std::nullopt,
        .drawWidth = 2,
        .buttons =
            {
                {"Command1", "ВертШтрих", 4080, 3480, 940, 370, 5,
                 memberHandler<F, &F::Command1_Click>,
                 QT_TRANSLATE_NOOP("Button", "Draws vertical hatching")},
                {"Command2", "ГоризШтрих", 3120, 3480, 970, 370, 6,
                 memberHandler<F, &F::Command2_Click>,
                 QT_TRANSLATE_NOOP("Button", "Draws horizontal hatching")},
                {"Command3", "Очистка", 1680, 3480, 730, 370, 0,
                 memberHandler<F, &F::Command3_Click>,
                 QT_TRANSLATE_NOOP(
                     "Button", "Clears the window with a sweep of lines in the background colour")},
                {"Command4", "Шарик", 2400, 3480, 730, 370, 1, memberHandler<F, &F::Command4_Click>,
                 QT_TRANSLATE_NOOP("Button",
                                   "Rolls a little ball across the window and back, twice")},
                {"Command5", "ЛеваяКосая", 840, 3480, 850, 370, 2,
                 memberHandler<F, &F::Command5_Click>,
                 QT_TRANSLATE_NOOP("Button", "Draws diagonals slanting to the left")},
                {"Command6", "ПравКосая", 0, 3480, 820, 370, 3,
                 memberHandler<F, &F::Command6_Click>,
                 QT_TRANSLATE_NOOP("Button", "Draws diagonals slanting to the right")},
                {"Command7", "Веер", 2880, 240, 850, 370, 4, memberHandler<F, &F::Command7_Click>,
                 QT_TRANSLATE_NOOP("Button", "Draws a fan of lines")},
            },
        .load = memberHandler<F, &F::Load>,
        .create = make<F>,
    };
}

// Form1::Load looks this form up as "Form2" and casts the result to Form2, so the name and the
// class given to make must stay paired.
FormDescription form2() {
    using F = Form2;
    return FormDescription{
        .name = "Form2",
        .caption = "Form2",
        .clientWidth = 5000,
        .clientHeight = 3870,
        .foreColor = std::nullopt,
        .backColor = std::nullopt,
        .drawWidth = 3,
        .buttons =
            {
                {"Command1", "Прямоуг.", 4080, 3480, 970, 370, 0,
                 memberHandler<F, &F::Command1_Click>,
                 QT_TRANSLATE_NOOP("Button", "Draws nested rectangles")},
                {"Command2", "Круги", 0, 3480, 850, 370, 1, memberHandler<F, &F::Command2_Click>,
                 QT_TRANSLATE_NOOP("Button", "Draws concentric circles")},
                {"Command3", "Очистить", 2280, 3480, 850, 370, 2,
                 memberHandler<F, &F::Command3_Click>,
                 QT_TRANSLATE_NOOP("Button", "Clears the window with one filled box")},
            },
        .load = memberHandler<F, &F::Load>,
        .create = make<F>,
    };
}
} // namespace

// The local static is built on the first call, and only once even if threads race to it.
const ProjectDescription& Project() {
    static const ProjectDescription project{{form1(), form2()}};
    return project;
}

} // namespace lc
