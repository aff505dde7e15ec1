#include "Project.h"

#include "app/Form1.h"
#include "app/Form2.h"

namespace lc {

namespace {
template <typename F> std::unique_ptr<Form> make() {
    return std::make_unique<F>();
}

FormDescription form1() {
    using F = Form1;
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
                 memberHandler<F, &F::Command1_Click>},
                {"Command2", "ГоризШтрих", 3120, 3480, 970, 370, 6,
                 memberHandler<F, &F::Command2_Click>},
                {"Command3", "Очистка", 1680, 3480, 730, 370, 0,
                 memberHandler<F, &F::Command3_Click>},
                {"Command4", "Шарик", 2400, 3480, 730, 370, 1,
                 memberHandler<F, &F::Command4_Click>},
                {"Command5", "ЛеваяКосая", 840, 3480, 850, 370, 2,
                 memberHandler<F, &F::Command5_Click>},
                {"Command6", "ПравКосая", 0, 3480, 820, 370, 3,
                 memberHandler<F, &F::Command6_Click>},
                {"Command7", "Веер", 2880, 240, 850, 370, 4, memberHandler<F, &F::Command7_Click>},
            },
        .load = memberHandler<F, &F::Load>,
        .create = make<F>,
    };
}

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
                 memberHandler<F, &F::Command1_Click>},
                {"Command2", "Круги", 0, 3480, 850, 370, 1, memberHandler<F, &F::Command2_Click>},
                {"Command3", "Очистить", 2280, 3480, 850, 370, 2,
                 memberHandler<F, &F::Command3_Click>},
            },
        .load = memberHandler<F, &F::Load>,
        .create = make<F>,
    };
}
} // namespace

const ProjectDescription& Project() {
    static const ProjectDescription project{{form1(), form2()}};
    return project;
}

} // namespace lc
