/*
 * Builds the static table from which the runtime gets its forms: their look, their buttons and the
 * code behind each click. Each form has a builder that ties plain data to member functions of its
 * class through memberHandler, and to a factory that creates the object. Project() runs both
 * builders on its first call and afterwards hands out the same table. Positions and sizes are in
 * twips; at 15 twips a pixel, the 5000 x 3870 client becomes 333 x 258 pixels.
 */
#include "Project.h"

#include "app/Form1.h"
#include "app/Form2.h"

#include <QtGlobal>

namespace lc {

namespace {
// Gives each form class a factory with the same signature, so that a description can hold it
// without knowing the class. Each call makes a new object, which the caller owns through the base
// type Form.
template <typename F> std::unique_ptr<Form> make() {
    return std::make_unique<F>();
}

// The order of the buttons here is not their tab order: tabIndex sets that, so Command3 with 0
// comes first and Command1, listed first, has 5. A new button needs an index of its own.
// QT_TRANSLATE_NOOP only marks a description for extraction and leaves the literal as it is, so a
// later lookup must use the same "Button" context.
FormDescription form1() {
    using F = Form1;
    // Designated initializers must follow the order in which the fields are declared, so a field
    // can't be moved freely within these braces.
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
                {.name = "Command1",
                 .caption = "ВертШтрих",
                 .left = 4080,
                 .top = 3480,
                 .width = 940,
                 .height = 370,
                 .tabIndex = 5,
                 .click = memberHandler<F, &F::Command1_Click>,
                 .description = QT_TRANSLATE_NOOP("Button", "Draws vertical hatching")},
                {.name = "Command2",
                 .caption = "ГоризШтрих",
                 .left = 3120,
                 .top = 3480,
                 .width = 970,
                 .height = 370,
                 .tabIndex = 6,
                 .click = memberHandler<F, &F::Command2_Click>,
                 .description = QT_TRANSLATE_NOOP("Button", "Draws horizontal hatching")},
                {.name = "Command3",
                 .caption = "Очистка",
                 .left = 1680,
                 .top = 3480,
                 .width = 730,
                 .height = 370,
                 .tabIndex = 0,
                 .click = memberHandler<F, &F::Command3_Click>,
                 .description = QT_TRANSLATE_NOOP(
                     "Button", "Clears the window with a sweep of lines in the background colour")},
                {.name = "Command4",
                 .caption = "Шарик",
                 .left = 2400,
                 .top = 3480,
                 .width = 730,
                 .height = 370,
                 .tabIndex = 1,
                 .click = memberHandler<F, &F::Command4_Click>,
                 .description = QT_TRANSLATE_NOOP(
                     "Button", "Rolls a little ball across the window and back, twice")},
                {.name = "Command5",
                 .caption = "ЛеваяКосая",
                 .left = 840,
                 .top = 3480,
                 .width = 850,
                 .height = 370,
                 .tabIndex = 2,
                 .click = memberHandler<F, &F::Command5_Click>,
                 .description =
                     QT_TRANSLATE_NOOP("Button", "Draws diagonals slanting to the left")},
                {.name = "Command6",
                 .caption = "ПравКосая",
                 .left = 0,
                 .top = 3480,
                 .width = 820,
                 .height = 370,
                 .tabIndex = 3,
                 .click = memberHandler<F, &F::Command6_Click>,
                 .description =
                     QT_TRANSLATE_NOOP("Button", "Draws diagonals slanting to the right")},
                {.name = "Command7",
                 .caption = "Веер",
                 .left = 2880,
                 .top = 240,
                 .width = 850,
                 .height = 370,
                 .tabIndex = 4,
                 .click = memberHandler<F, &F::Command7_Click>,
                 .description = QT_TRANSLATE_NOOP("Button", "Draws a fan of lines")},
            },
        .load = memberHandler<F, &F::Load>,
        .create = make<F>,
    };
}

// Form1::Load finds this form by the name "Form2" and casts the result to Form2 unchecked, so the
// name and make<F> must stay paired. Button names need to be distinct only within a form: Command1
// here runs Form2's handler, not Form1's.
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
                {.name = "Command1",
                 .caption = "Прямоуг.",
                 .left = 4080,
                 .top = 3480,
                 .width = 970,
                 .height = 370,
                 .tabIndex = 0,
                 .click = memberHandler<F, &F::Command1_Click>,
                 .description = QT_TRANSLATE_NOOP("Button", "Draws nested rectangles")},
                {.name = "Command2",
                 .caption = "Круги",
                 .left = 0,
                 .top = 3480,
                 .width = 850,
                 .height = 370,
                 .tabIndex = 1,
                 .click = memberHandler<F, &F::Command2_Click>,
                 .description = QT_TRANSLATE_NOOP("Button", "Draws concentric circles")},
                {.name = "Command3",
                 .caption = "Очистить",
                 .left = 2280,
                 .top = 3480,
                 .width = 850,
                 .height = 370,
                 .tabIndex = 2,
                 .click = memberHandler<F, &F::Command3_Click>,
                 .description =
                     QT_TRANSLATE_NOOP("Button", "Clears the window with one filled box")},
            },
        .load = memberHandler<F, &F::Load>,
        .create = make<F>,
    };
}
} // namespace

const ProjectDescription& Project() {
    // Built once, on the first call, even if several threads arrive together; the reference stays
    // valid until static objects are destroyed at exit. Form1 must stay first, since the
    // benchmarks take forms.front() as its description.
    static const ProjectDescription project{{form1(), form2()}};
    return project;
}

} // namespace lc
