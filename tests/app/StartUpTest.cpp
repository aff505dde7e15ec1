/*
 * Runs start-up on the headless backend and compares the order of events, the focus and the
 * recorded sizes with exact values. It then measures the captions against their buttons and clicks
 * names that the project does not have. Extents are in twips, 15 to a pixel.
 */
#include "app/Project.h"
#include "runtime/ButtonLayout.h"
#include "runtime/CallFormat.h"
#include "tests/support/Expect.h"
#include "tests/support/HeadlessRun.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <string>

namespace lc {
namespace {

TEST(StartUp, Form2LoadsNestedInsideForm1LoadAndForm1IsShownLast) {
    // Only Form1 gets an extent, and it differs from Form2's default width of 4995, so the log
    // shows which window each width was read from.
    test::HeadlessRun run({.form1 = QSizeF(5000, 3870)});
    ASSERT_TRUE(run.started());
    std::vector<std::string> got;
    for (const auto& e : run.backend().log())
        got.push_back(formatEntry(e));
    EXPECT_EQ(got, (std::vector<std::string>{"Form1 Load", "Form2 Show", "Form2 Load",
                                             "Form2 ScaleWidth 4995", "Form2 ScaleHeight 3870",
                                             "Form2 visible", "Form1 ScaleWidth 5000",
                                             "Form1 ScaleHeight 3870", "Form1 visible"}));
}

TEST(StartUp, Form1IsActiveWithFocusOnItsFirstTabStop) {
    test::HeadlessRun run;
    const auto f1 = run.backend().window("Form1");
    const auto f2 = run.backend().window("Form2");
    ASSERT_TRUE(f1 && f2);
    EXPECT_TRUE(f1->visible && f1->active);
    EXPECT_EQ(f1->focusedButton, "Command3");
    EXPECT_TRUE(f2->visible);
    EXPECT_FALSE(f2->active);
}

TEST(StartUp, RecordsTheLoadTimeClientSize) {
    // The half twips show how the records differ: Form1 keeps the fraction, while Form2 holds its
    // height as a 16-bit integer, so 3871.5 becomes 3872.
    test::HeadlessRun run({.form1 = QSizeF(4995, 3870.5f), .form2 = QSizeF(4995, 3871.5f)});
    EXPECT_EQ(run.form1().state().SavedWidth, 4995.0f);
    EXPECT_EQ(run.form1().state().SavedHeight, 3870.5f);
    EXPECT_EQ(run.form2().state().SavedWidth, 4995.0f);
    EXPECT_EQ(run.form2().state().SavedHeight, 3872);
    // Nothing else of the records is set before a click.
    EXPECT_EQ(run.form1().state().DelayCounter, 0);
    // LoopIndex starts with no value, which is not the same as 0; DelayCounter and HatchStep start
    // as plain zeros.
    EXPECT_FALSE(run.form1().state().LoopIndex);
    EXPECT_EQ(run.form1().state().HatchStep, 0);
    EXPECT_FALSE(run.form2().state().LoopIndex);
}

TEST(StartUp, DefaultSizeIsTheDesignedSizeInWholePixels) {
    test::HeadlessRun run;
    EXPECT_EQ(run.form1().state().SavedWidth, 4995.0f);
    EXPECT_EQ(run.form1().state().SavedHeight, 3870.0f);
    // 4995 / 15 = 333 and 3870 / 15 = 258.
    EXPECT_EQ(run.image("Form1").size(), QSize(333, 258));
}

TEST(Layout, EveryCaptionFitsItsButton) {
    const QFontMetrics metrics(buttonFont());
    const TwipMapping mapping(15.0);
    for (const FormDescription& form : Project().forms)
        for (const ButtonDescription& b : form.buttons) {
            const QRect r = buttonRect(b, mapping);
            // The text must leave 6 pixels of the button's width free; the height check below asks
            // for no spare room.
            EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(b.caption)) + 6, r.width())
                << form.name << "." << b.name;
            EXPECT_LE(metrics.height(), r.height()) << form.name << "." << b.name;
        }
}

TEST(Layout, UnknownButtonsAreNotClicked) {
    test::HeadlessRun run;
    EXPECT_FALSE(run.click("Form1", "Command8"));
    EXPECT_FALSE(run.click("Form3", "Command1"));
    // A real button is accepted in the same run, so the refusals above come from the names.
    EXPECT_TRUE(run.click("Form2", "Command3"));
}

} // namespace
} // namespace lc
