#pragma once

#include "core/Color.h"

#include <QImage>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

namespace lc::test {

// What the built program's windows should show, worked out from the designs
// of its windows and routines, not from its code.

// A window's background is the desktop palette's window colour. Where no
// desktop theme says otherwise, as on the tests' private X server, that is the
// toolkit's own palette's.
constexpr Color PlainDesktopBackground = Color::fromRgb(0xEF, 0xEF, 0xEF);
// What the checks take for background: a test that starts the program under
// another desktop palette sets it for as long as it runs (BackgroundOfTheTest).
extern Color Background;
struct BackgroundOfTheTest {
    explicit BackgroundOfTheTest(Color c) { Background = c; }
    ~BackgroundOfTheTest() { Background = PlainDesktopBackground; }
};
constexpr Color Blue = Color::fromRgb(0, 0, 0xFF); // Form1's ForeColor
constexpr Color Navy = Color::fromRgb(0, 0, 0x80);
constexpr Color Green = Color::fromRgb(0, 0x80, 0);
constexpr Color Red = Color::fromRgb(0xFF, 0, 0);

// 15 twips a pixel: the designed 5000 x 3870 twips are 333 x 258 whole pixels,
// and the program records 4995 x 3870 twips at load.
constexpr double TwipsPerPixel = 15;
constexpr int ClientWidth = 333;
constexpr int ClientHeight = 258;
constexpr double SavedWidth = 4995;
constexpr double SavedHeight = 3870;
constexpr int ButtonRowTop = 232; // 3480 twips

double pixels(double twips);
// The twips at the middle of a pixel.
double twipsAt(int pixel);

struct Button {
    const char* form;
    const char* name;
    int left, top, width; // twips; every button is 370 high
    int tabIndex;
};
constexpr int ButtonHeight = 370;

// A button's place as designed; throws for a button the design has not.
const Button& buttonOf(const std::string& form, const std::string& name);
QPoint centreOf(const Button& b);

// Where the figures of a pattern cross one row (or column) of pixels, in one colour.
struct Probe {
    bool column = false;
    int at = 0;
    Color color;
    std::vector<double> expected; // pixel positions along the line
    int from = 0, to = -1;        // the part of the line looked at; -1: to its end
};

// Empty when the image passes, else what was expected and what was seen.
using Check = std::function<std::string(const QImage&)>;

// Where the probe's line crosses figures against where it should.
std::string check(const QImage& image, const Probe& p);
Check lines(const std::vector<Probe>& probes);
// Nothing but the background outside the form's buttons.
Check blank(const std::string& form);
// Pixel positions of step * first .. step * last twips.
std::vector<double> multiples(double step, int first, int last);

Check verticalHatching();
// Form2's circles; across the centre row only from `from` on.
Check circles(int from = 0);
// The green ball somewhere on Form1's centre line, and nowhere else.
Check ballShown();
// The x of the ball's centre, from its green pixels; -1 when there are none.
int ballX(const QImage& image);

// What a button's routine leaves on its window. The ball leaves nothing, so it
// must also be seen while it runs.
struct Pattern {
    Check after;
    Check whileRunning;            // empty: nothing to see part-way
    const char* running = nullptr; // what whileRunning looks for, for messages
};
// Throws for a button the design has not.
const Pattern& patternOf(const std::string& form, const std::string& button);

} // namespace lc::test
