#include "tests/support/Pixels.h"
#include "tests/x11/RunningForms.h"
#include "tests/x11/ScreenGrab.h"
#include "tests/x11/Waiting.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace lc {
namespace {

constexpr Color Blue = Color::fromRgb(0, 0, 255);
constexpr int HatchRow = 100; // a row of Form1 above its buttons

using test::waitUntil;

using RealWindow = test::RunningForms;

TEST_F(RealWindow, ALineIsOnScreenWhileItsRoutineStillRuns) {
    int lines = 0;
    QImage duringSecondLine;
    backend.probe = [&](const Call& c) {
        if (std::holds_alternative<LineCall>(c.args) && ++lines == 2)
            duringSecondLine = shot();
    };
    runtime.click("Form1", "Command1");
    ASSERT_FALSE(duringSecondLine.isNull());
    // The first line (x = 200 twips, about 13 px) is there; the second (27 px) not yet.
    EXPECT_EQ(test::countColor(duringSecondLine, Blue, QRect(10, HatchRow, 7, 1)), 2)
        << test::saveForInspection(duringSecondLine, "during-second-line");
    EXPECT_EQ(test::countColor(duringSecondLine, Blue, QRect(20, 0, 300, 230)), 0);
    EXPECT_EQ(test::crossingsAlongRow(shot(), HatchRow, Blue), 24);
}

TEST_F(RealWindow, FiguresStayUnderTheButtons) {
    const QImage before = shot();
    runtime.click("Form1", "Command1"); // lines at 4800 and 3200 twips cross buttons
    runtime.click("Form1", "Command2"); // the line at 3600 twips runs through the button row
    const QImage after = shot();
    for (const QPushButton* b : form1->findChildren<QPushButton*>()) {
        const QRect inside = b->geometry().adjusted(3, 3, -3, -3).intersected(after.rect());
        EXPECT_EQ(before.copy(inside), after.copy(inside))
            << b->objectName().toStdString() << " " << test::saveForInspection(after, "buttons");
    }
}

TEST_F(RealWindow, AnUncoveredRegionComesBackAsBackground) {
    runtime.click("Form1", "Command1");
    const QPoint origin = form1->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(test::crossingsAlongRow(shot(), HatchRow, Blue), 24);
    {
        test::CoveringWindow cover(origin.x(), origin.y(), 150, 200);
        waitUntil([] { return false; }, 100);
    }
    const bool cleared =
        waitUntil([&] { return test::countColor(shot(), Blue, QRect(0, 0, 150, 200)) == 0; });
    const QImage after = shot();
    EXPECT_TRUE(cleared) << test::saveForInspection(after, "uncovered");
    // Right of the covered part the lines are still there: x = 2400 .. 4800 twips, 13 lines.
    EXPECT_EQ(test::crossingsAlongRow(after, HatchRow, Blue), 13)
        << test::saveForInspection(after, "uncovered");
    EXPECT_EQ(test::crossingsAlongRow(after, 210, Blue), 24); // below the cover
}

} // namespace
} // namespace lc
