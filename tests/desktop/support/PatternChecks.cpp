/*
 * Judges a picture by sampling a few rows and columns instead of comparing it whole. Each
 * pattern's geometry is worked out in twips and turned into the pixel positions where its figures
 * should cross a probe's line; check then finds the runs of the probe's colour on that line and
 * matches the two lists. Clears are judged by counting what is left beside the buttons. Checks are
 * closures that return an empty string for a pass, and patternOf ties them to the buttons.
 * Pictures are taken at one image pixel for 15 twips.
 */
#include "PatternChecks.h"

#include "tests/support/Pixels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace lc::test {

// The blank check reads this when it runs, not when it is built, so the patterns kept by patternOf
// follow a change of background.
Color Background = PlainDesktopBackground;

namespace {

// Left, top and width in twips, then the tab index. Both the lookups and the painting over of
// buttons use this table.
constexpr Button Layout[] = {
    {"Form1", "Command1", 4080, 3480, 940, 5}, {"Form1", "Command2", 3120, 3480, 970, 6},
    {"Form1", "Command3", 1680, 3480, 730, 0}, {"Form1", "Command4", 2400, 3480, 730, 1},
    {"Form1", "Command5", 840, 3480, 850, 2},  {"Form1", "Command6", 0, 3480, 820, 3},
    {"Form1", "Command7", 2880, 240, 850, 4},  {"Form2", "Command1", 4080, 3480, 970, 0},
    {"Form2", "Command2", 0, 3480, 850, 1},    {"Form2", "Command3", 2280, 3480, 850, 2},
};

// The window's pixels with its buttons (and a pixel round them) painted over
// in the background colour: what the patterns and clears are judged on.
QImage withoutButtons(const QImage& image, const std::string& form) {
    // Works on a copy, so the caller's picture keeps its buttons. QRect takes both corners as
    // inside: Form1's Command1, from 272 to 334.67 pixels across, is covered from 271 to 336, and
    // the painter clips what lies beyond the picture.
    QImage out = image.copy();
    QPainter p(&out);
    for (const Button& b : Layout)
        if (form == b.form)
            p.fillRect(QRect(QPoint(int(std::floor(pixels(b.left))) - 1,
                                    int(std::floor(pixels(b.top))) - 1),
                             QPoint(int(std::ceil(pixels(b.left + b.width))) + 1,
                                    int(std::ceil(pixels(b.top + ButtonHeight))) + 1)),
                       QColor::fromRgb(qrgbOf(Background)));
    return out;
}

std::string hex(Color c) {
    char s[8];
    std::snprintf(s, sizeof s, "%06X", qrgbOf(c) & 0xFFFFFF);
    return s;
}

std::string describe(const std::vector<double>& positions) {
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << positions.size() << " at";
    for (double p : positions)
        s << ' ' << p;
    return s.str();
}

} // namespace

double pixels(double twips) {
    return twips / TwipsPerPixel;
}
double twipsAt(int pixel) {
    // Probes look at whole pixels, so the geometry is worked out at their middle: row 129 stands
    // for 1942.5 twips, not 1935.
    return (pixel + 0.5) * TwipsPerPixel;
}

const Button& buttonOf(const std::string& form, const std::string& name) {
    for (const Button& b : Layout)
        if (form == b.form && name == b.name)
            return b;
    throw std::invalid_argument("no button " + form + "." + name);
}

QPoint centreOf(const Button& b) {
    return QPoint(int(pixels(b.left + b.width / 2.0)), int(pixels(b.top + ButtonHeight / 2.0)));
}

std::string check(const QImage& image, const Probe& p) {
    // Tolerance is how far, in pixels, a crossing may lie from its expected place. Margin is the
    // strip at either end of the line where crossings are not judged.
    constexpr double Tolerance = 1.6, Margin = 3;
    const int length = p.column ? image.height() : image.width();
    const int to = p.to < 0 ? length : std::min(p.to, length);
    std::vector<double> seen;
    int start = -1;
    // Runs one step past the end without reading a pixel there, so that a run reaching the end is
    // closed too. A run's position is its middle: pixel 13 alone gives 13.5, which matches a line
    // expected at 200 twips, or 13.33.
    for (int i = p.from; i <= to; ++i) {
        const bool on = i < to && (image.pixel(p.column ? p.at : i, p.column ? i : p.at) |
                                   0xFF000000u) == qrgbOf(p.color);
        if (on && start < 0)
            start = i;
        if (!on && start >= 0) {
            seen.push_back((start + i) / 2.0);
            start = -1;
        }
    }
    // Figures that touch the ends of the part looked at may or may not show:
    // there an expected crossing is optional, and a seen one is not judged.
    const auto within = [&](double x, double m) { return x >= p.from + m && x <= to - m; };
    std::erase_if(seen, [&](double x) { return !within(x, Margin); });
    std::vector<double> expected;
    // Expected crossings are kept a tolerance further out than seen ones: one expected at 2 may
    // show at 3.2, where it is judged and needs its partner.
    for (double x : p.expected)
        if (within(x, Margin - Tolerance))
            expected.push_back(x);
    // The merging and the matching below both need ascending order, and circles, for one, add
    // their crossings in pairs from the inside out.
    std::sort(expected.begin(), expected.end());
    // Figures closer than the pen is wide show as one.
    std::vector<double> merged;
    // A merged position is the mean of the last one and the new one, and the next crossing is
    // compared with that mean: 128 and 130 become 129, and 138 stays apart.
    for (double x : expected)
        if (!merged.empty() && x - merged.back() < 4)
            merged.back() = (merged.back() + x) / 2;
        else
            merged.push_back(x);
    bool ok = true;
    std::size_t i = 0, j = 0;
    // Walks both sorted lists together. A pair within the tolerance uses up one of each. An
    // expected crossing with no partner is forgiven near an end, since one expected at 4.5 may
    // have shown at 2.95 and been dropped from the seen ones. A seen crossing with no partner
    // fails the check.
    while (ok && (i < merged.size() || j < seen.size())) {
        if (i < merged.size() && j < seen.size() && std::abs(merged[i] - seen[j]) <= Tolerance) {
            ++i;
            ++j;
        } else if (i < merged.size() && (j == seen.size() || merged[i] < seen[j])) {
            ok = !within(merged[i++], Margin + Tolerance);
        } else {
            ok = false;
        }
    }
    if (ok)
        return {};
    std::ostringstream s;
    s << (p.column ? "column " : "row ") << p.at << " (" << p.from << ".." << to << "), colour "
      << hex(p.color) << ": expected crossings " << describe(merged) << "; seen " << describe(seen);
    return s.str();
}

Check lines(const std::vector<Probe>& probes) {
    // Goes through all the probes even after a failure, so that the message shows each line that
    // is wrong.
    return [probes](const QImage& image) {
        std::string out;
        for (const Probe& p : probes)
            if (std::string f = check(image, p); !f.empty())
                out += f + "\n";
        return out;
    };
}

Check blank(const std::string& form) {
    return [form](const QImage& image) -> std::string {
        const int other = countOther(withoutButtons(image, form), Background);
        if (other == 0)
            return {};
        return "expected only background " + hex(Background) + " outside the buttons; " +
               std::to_string(other) + " other pixels";
    };
}

std::vector<double> multiples(double step, int first, int last) {
    std::vector<double> out;
    for (int i = first; i <= last; ++i)
        out.push_back(pixels(step * i));
    return out;
}

// Vertical lines 200 twips apart: 24 of them in 4995 twips.
Check verticalHatching() {
    // 4995 / 200 is 24.975, so the last line is the 24th, at 320 pixels. The rows miss the
    // buttons: Command7 covers about rows 16 to 40, and the bottom row of buttons starts at 232.
    const int n = int(std::floor(SavedWidth / 200));
    std::vector<Probe> probes;
    for (int row : {10, 100, 220})
        probes.push_back({.at = row, .color = Blue, .expected = multiples(200, 1, n)});
    return lines(probes);
}

// 13 red circles about (W/2, H/2), radii 150 to 1950; across the centre row
// only from `from` on.
Check circles(int from) {
    const double cx = SavedWidth / 2, cy = SavedHeight / 2;
    std::vector<Probe> probes{{.at = 129, .color = Red, .from = from}, {.at = 220, .color = Red}};
    // Column 250 passes just right of Form1's Command7 place and stops above the bottom buttons.
    Probe column{.column = true, .at = 250, .color = Red, .to = ButtonRowTop};
    for (int i = 1; i <= 13; ++i) {
        const double r = 150.0 * i;
        for (Probe& p : probes) {
            const double dy = twipsAt(p.at) - cy;
            // A circle that does not reach the line adds nothing. Row 220 lies 1372.5 twips below
            // the centre, so the circles from radius 1500 on cross it, four of the 13, with two
            // crossings each.
            if (std::abs(dy) < r) {
                p.expected.push_back(pixels(cx - std::sqrt(r * r - dy * dy)));
                p.expected.push_back(pixels(cx + std::sqrt(r * r - dy * dy)));
            }
        }
        const double dx = twipsAt(column.at) - cx;
        if (std::abs(dx) < r) {
            column.expected.push_back(pixels(cy - std::sqrt(r * r - dx * dx)));
            column.expected.push_back(pixels(cy + std::sqrt(r * r - dx * dx)));
        }
    }
    // With a start given, the two rows alone are judged; the start itself applies to the centre
    // row.
    if (from == 0)
        probes.push_back(column);
    return lines(probes);
}

// The green ball, radius 150 twips, on the centre line y = 1935 (129 px).
Check ballShown() {
    return [](const QImage& image) -> std::string {
        // The ball reaches 10 pixels either side of row 129; the band of rows 115 to 143 leaves 4
        // more for the pen and rounding.
        const QRect band(0, 129 - 14, ClientWidth, 29);
        const int inBand = countColor(image, Green, band);
        const int all = countColor(image, Green);
        if (inBand > 0 && inBand == all)
            return {};
        return "expected the green ball on the centre line; " + std::to_string(inBand) +
               " green pixels there, " + std::to_string(all - inBand) + " elsewhere";
    };
}

// Where the ball's centre is, from its green pixels.
int ballX(const QImage& image) {
    // The mean column of the green pixels is the centre because the ball is symmetrical. Where the
    // window's edge cuts the ball, the mean shifts inwards.
    int sum = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) == qrgbOf(Green)) {
                sum += x;
                ++n;
            }
    return n ? sum / n : -1;
}

namespace {

Check horizontalHatching() {
    // Gives 19 lines, but those from the 18th on, at 240 pixels, lie below the probed part, and
    // check leaves them out.
    const int n = int(std::floor(SavedHeight / 200));
    std::vector<Probe> probes;
    for (int column : {50, 300})
        probes.push_back({.column = true,
                          .at = column,
                          .color = Blue,
                          .expected = multiples(200, 1, n),
                          .to = ButtonRowTop});
    probes.push_back({.at = 100, .color = Blue}); // between two lines
    return lines(probes);
}

// 34 parallel navy lines, line i from (200i - H/2, 0) to (200i, H) (left) or
// from (200i - H/2, H) to (200i, 0) (right).
Check diagonals(bool left) {
    const int n = int(std::floor((SavedWidth + SavedHeight / 2) / 200));
    std::vector<Probe> probes;
    for (int row : {10, 100, 200}) {
        Probe p{.at = row, .color = Navy};
        const double y = twipsAt(row);
        for (int i = 1; i <= n; ++i)
            p.expected.push_back(
                pixels(left ? 200.0 * i - SavedHeight / 2 + y / 2 : 200.0 * i - y / 2));
        probes.push_back(p);
    }
    return lines(probes);
}

// 34 lines in ForeColor from (W/2, 100) to (150k, H - 300).
Check fan() {
    const int n = int(std::floor(SavedWidth / 150));
    const double apexX = SavedWidth / 2, apexY = 100, endY = SavedHeight - 300;
    std::vector<Probe> probes;
    // Both rows are far enough below the apex for the lines to stand apart: about 6.2 pixels at
    // row 150 and 9.5 at row 225, above the 4 at which check merges neighbours.
    for (int row : {150, 225}) {
        Probe p{.at = row, .color = Blue};
        // The share of the way from the apex to the lines' ends, 0 at the top and 1 at the bottom;
        // each line's x moves by the same share.
        const double t = (twipsAt(row) - apexY) / (endY - apexY);
        for (int k = 0; k <= n; ++k)
            p.expected.push_back(pixels(apexX + (150.0 * k - apexX) * t));
        probes.push_back(p);
    }
    return lines(probes);
}

// 13 green outlines with corners (150i, 150i) and (W - 150i, H - 150i).
Check rectangles() {
    Probe row{.at = 65, .color = Green};
    Probe column{.column = true, .at = 166, .color = Green, .to = ButtonRowTop};
    const double y = twipsAt(row.at), x = twipsAt(column.at);
    for (int i = 1; i <= 13; ++i) {
        const double a = 150.0 * i, right = SavedWidth - a, bottom = SavedHeight - a;
        // The 13th rectangle is turned over, with its first corner at 1950 twips and its other at
        // 1920, hence the min and max. Row 65 crosses the sides of the first six; column 166
        // crosses all 13, and the last one's edges at 130 and 128 pixels count as one.
        if (y >= std::min(a, bottom) && y <= std::max(a, bottom)) {
            row.expected.push_back(pixels(a));
            row.expected.push_back(pixels(right));
        }
        if (x >= std::min(a, right) && x <= std::max(a, right)) {
            column.expected.push_back(pixels(a));
            column.expected.push_back(pixels(bottom));
        }
    }
    return lines({row, column});
}

} // namespace

const Pattern& patternOf(const std::string& form, const std::string& button) {
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid. Entries with one check leave whileRunning empty; the ball's clears the window
    // afterwards and so needs its second check.
    static const std::map<std::pair<std::string, std::string>, Pattern> Patterns = {
        {{"Form1", "Command1"}, {verticalHatching()}},
        {{"Form1", "Command2"}, {horizontalHatching()}},
        {{"Form1", "Command3"}, {blank("Form1")}},
        {{"Form1", "Command4"}, {blank("Form1"), ballShown(), "the green ball"}},
        {{"Form1", "Command5"}, {diagonals(true)}},
        {{"Form1", "Command6"}, {diagonals(false)}},
        {{"Form1", "Command7"}, {fan()}},
        {{"Form2", "Command1"}, {rectangles()}},
        {{"Form2", "Command2"}, {circles()}},
        {{"Form2", "Command3"}, {blank("Form2")}},
    };
    const auto it = Patterns.find({form, button});
    if (it == Patterns.end())
        throw std::invalid_argument("no pattern for " + form + "." + button);
    return it->second;
}

} // namespace lc::test
