// The program's windows in this process on a Wayland desktop of the test's
// own: what only the process itself can do to a window (hide it and show it
// again, which makes the toolkit replace the window's surface).
#include "app/Project.h"
#include "desktop/DesktopBackend.h"
#include "runtime/Runtime.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/wayland/WestonDesktop.h"
#include "tests/support/Pixels.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lc::test {
namespace {

WestonDesktop* weston = nullptr;

void settle(int ms) {
    waitUntil([] { return false; }, ms);
}

// Form1's client corner on the output: it has a button near its top.
std::optional<QPoint> form1Corner() {
    const QImage shot = weston->screen();
    const QPoint fan = centreOf(buttonOf("Form1", "Command7"));
    for (const QPoint& c : weston->blankClients(shot))
        if ((shot.pixel(c + fan) | 0xFF000000u) != qrgbOf(Background))
            return c;
    return std::nullopt;
}

// Hidden and shown, a window has a new surface; figures after that must show
// on it (the presenter's own surface made again on the new one).
TEST(HiddenWindow, FiguresShowAfterTheWindowIsHiddenAndShownAgain) {
    DesktopBackend backend;
    Runtime runtime(Project(), backend);
    ASSERT_TRUE(runtime.startUp());
    QWidget* form1 = topLevelWindow("Form1");
    ASSERT_NE(form1, nullptr);
    settle(500);
    // A figure first, so that the presenter's surface exists before the hide.
    form1->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    settle(300);
    form1->hide();
    settle(300);
    form1->show();
    // Placed anew by the compositor: the same place seen twice.
    std::optional<QPoint> corner, before;
    ASSERT_TRUE(waitUntil(
        [&] {
            before = corner;
            corner = form1Corner();
            settle(100);
            return corner && corner == before;
        },
        10000))
        << saveForInspection(weston->screen(), "wayland-shown");
    form1->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    settle(300);
    const QImage client = weston->screen().copy(QRect(*corner, QSize(ClientWidth, ClientHeight)));
    EXPECT_EQ(patternOf("Form1", "Command2").after(client), "")
        << saveForInspection(client, "wayland-hidden-shown");
    for (QWidget* w : QApplication::topLevelWidgets())
        w->close();
}

} // namespace
} // namespace lc::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return lc::test::runOnOwnWeston({}, lc::test::weston, [&] {
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    });
}
