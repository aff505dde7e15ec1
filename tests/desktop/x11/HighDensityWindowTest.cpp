// Real windows at a device pixel ratio of 2 (the suite runs with QT_SCALE_FACTOR=2).
#include "tests/desktop/support/ScreenGrab.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/x11/RunningForms.h"
#include "tests/support/Pixels.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>

namespace lc {
namespace {

constexpr Color Blue = Color::fromRgb(0, 0, 255);
// Device rows of Form1 clear of its buttons: below Command7 (610 twips), above the
// bottom row (3480 twips).
constexpr int FirstClearRow = 90;
// Exclusive: the copy below takes rows 90 to 459. At 7.5 twips a device pixel, 3480 twips is row
// 464, so four rows are spare.
constexpr int LastClearRow = 460;

using HighDensityWindow = test::RunningForms;

TEST_F(HighDensityWindow, WindowsKeepTheirSizeInInches) {
    // The sizes below hold only at this ratio, so any other ends the test here.
    ASSERT_EQ(form1->devicePixelRatio(), 2.0);
    EXPECT_EQ(form1->size(), QSize(333, 258));
    EXPECT_EQ(shot().size(), QSize(666, 516));
    EXPECT_EQ(test::grabWindow(test::topLevelWindow("Form2")->winId()).size(), QSize(666, 516));
}

TEST_F(HighDensityWindow, VerticalHatchingIsCrispAtDeviceResolution) {
    runtime.click("Form1", "Command1");
    const QImage image = shot();
    const QImage clear = image.copy(0, FirstClearRow, image.width(), LastClearRow - FirstClearRow);
    // Each line is 4 device pixels, 2 window pixels at this ratio; a blended edge pixel would not
    // count as Blue and would shorten its run.
    EXPECT_EQ(test::runWidthsAlongRow(clear, 0, Blue), std::vector<int>(24, 4))
        << test::saveForInspection(image, "hatching-at-2");
    // The two counts must fill all 666 by 370 pixels, which leaves no room for an in-between
    // shade.
    EXPECT_EQ(test::countColor(clear, Blue) + test::countColor(clear, backend.windowColor()),
              clear.width() * clear.height())
        << test::saveForInspection(image, "hatching-at-2");
    const auto bytes = static_cast<std::size_t>(clear.width()) * 4;
    // Row 0 had its runs checked above, so equality with it carries that result to the other rows.
    for (int y = 1; y < clear.height(); ++y)
        ASSERT_EQ(std::memcmp(clear.constScanLine(y), clear.constScanLine(0), bytes), 0)
            << "row " << FirstClearRow + y << " "
            << test::saveForInspection(image, "hatching-at-2");
}

} // namespace
} // namespace lc
