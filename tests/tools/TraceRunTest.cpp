/*
 * Runs the tracing tool inside the test process and checks what it leaves behind: the exit status,
 * the trace lines, the error text and the pictures. A run prints its start-up, then what each
 * click does in order, then the state of both windows if asked. The tests force this sequence to
 * end early, through a chosen failing call, a numeric overflow or an output that refuses more
 * text, and check where it stops. Pictures are compared with ones drawn from a separate headless
 * run of the same clicks. The last test checks the painting of buttons over a drawing by itself.
 */
#include "tools/TraceRun.h"
#include "app/Project.h"
#include "runtime/ButtonLayout.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"
#include "tests/tools/TraceTestLines.h"
#include "tools/PngExport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>
#include <streambuf>

namespace lc::trace {
namespace {

using test::linesOf;

// The output is split into lines so that tests can count and index them; the error text stays
// whole, so its prefix and final newline can be compared too.
struct Traced {
    int status;
    std::vector<std::string> out;
    std::string err;
};

Traced trace(const TraceOptions& options) {
    std::ostringstream out, err;
    const int status = runTrace(options, out, err);
    return {status, linesOf(out.str()), err.str()};
}

// Everything but the clicks keeps its default, and a test changes further options on the result.
TraceOptions clicks(std::vector<TraceClick> c) {
    TraceOptions o;
    o.clicks = std::move(c);
    return o;
}

// Form1's Load shows Form2, so Form2 loads and becomes visible before Form1 reads its own size.
// Five of these nine lines are calls: Show and the four size reads. The Load and visible lines are
// events and do not count towards a failing call.
const std::vector<std::string> StartUpAt5000 = {
    "Form1 Load",
    "Form2 Show",
    "Form2 Load",
    "Form2 ScaleWidth 4995",
    "Form2 ScaleHeight 3870",
    "Form2 visible",
    "Form1 ScaleWidth 5000",
    "Form1 ScaleHeight 3870",
    "Form1 visible",
};

// At the default width of 4995 there would be 24 lines ending at 4800; the width of 5000 brings a
// 25th, exactly on the edge.
TEST(TraceRun, VerticalHatchingAtTheDesignedWidth) {
    TraceOptions o = clicks({{"Form1", "Command1"}});
    o.clientTwips["Form1"] = QSizeF(5000, 3870);
    const Traced t = trace(o);
    ASSERT_EQ(t.status, ExitOk) << t.err;
    EXPECT_EQ(t.err, "");
    // Start-up, the click, then floor(5000 / 200) = 25 lines, the last on the right edge.
    ASSERT_EQ(t.out.size(), 9u + 1 + 25);
    // The size assertion above has to come first, since it makes these iterators and the indexes
    // below valid.
    EXPECT_EQ(std::vector<std::string>(t.out.begin(), t.out.begin() + 9), StartUpAt5000);
    EXPECT_EQ(t.out[9], "Form1 Click Command1");
    // Line k runs from 200k at the top to 200k at the bottom, where the height is still the
    // default 3870.
    EXPECT_EQ(t.out[10], "Form1 Line 0x04 200 0 200 3870 0x00000000");
    EXPECT_EQ(t.out[11], "Form1 Line 0x04 400 0 400 3870 0x00000000");
    EXPECT_EQ(t.out.back(), "Form1 Line 0x04 5000 0 5000 3870 0x00000000");
}

// The state describes the end of the whole run. DelayCounter is one past the ball's wait of
// 500000, and HatchStep is the spacing of the first click's lines. Form2's LoopIndex is still
// empty, as none of its buttons was clicked.
TEST(TraceRun, StateAfterTheLastClick) {
    TraceOptions o = clicks({{"Form1", "Command1"}, {"Form1", "Command4"}});
    o.state = true;
    const Traced t = trace(o);
    ASSERT_EQ(t.status, ExitOk) << t.err;
    ASSERT_GE(t.out.size(), 2u);
    // Form1's state is the last line but one and Form2's the last.
    EXPECT_EQ(t.out[t.out.size() - 2],
              "Form1 state DelayCounter=500001 LoopIndex=250 PassIndex=3 BallSteps=249 "
              "SavedWidth=4995 SavedHeight=3870 HatchStep=200");
    EXPECT_EQ(t.out.back(), "Form2 state LoopIndex=empty SavedWidth=4995 SavedHeight=3870");
}

// Only Form2's height is turned into a whole number: 3871.5 becomes 3872, while its width and both
// sizes of Form1 keep their halves.
TEST(TraceRun, StateAtStartUpKeepsForm1sFractionAndRoundsForm2sHeight) {
    TraceOptions o;
    o.state = true;
    o.clientTwips["Form1"] = QSizeF(4995.5, 3870.5);
    o.clientTwips["Form2"] = QSizeF(4995.5, 3871.5);
    const Traced t = trace(o);
    ASSERT_EQ(t.status, ExitOk) << t.err;
    // Nine lines of start-up and two of state, with no click between them.
    ASSERT_EQ(t.out.size(), 11u);
    EXPECT_EQ(t.out[9], "Form1 state DelayCounter=0 LoopIndex=empty PassIndex=empty "
                        "BallSteps=empty SavedWidth=4995.5 SavedHeight=3870.5 HatchStep=0");
    EXPECT_EQ(t.out[10], "Form2 state LoopIndex=empty SavedWidth=4995.5 SavedHeight=3872");
}

TEST(TraceRun, WithoutStateNothingFollowsTheLastCall) {
    const Traced t = trace(clicks({{"Form2", "Command3"}}));
    ASSERT_EQ(t.status, ExitOk) << t.err;
    // A result of 0 from rfind with position 0 means that the line starts with this text.
    EXPECT_EQ(t.out.back().rfind("Form2 Line ", 0), 0u) << t.out.back();
}

// Calls are counted from 1. The error is the part between the fixed prefix and the newline, which
// the test adds.
struct FailCase {
    std::uint64_t failAt;
    std::vector<TraceClick> clicks;
    const char* lastLine;
    const char* error;

    friend void PrintTo(const FailCase& c, std::ostream* os) { *os << "call " << c.failAt; }
};

class TraceFailAt : public ::testing::TestWithParam<FailCase> {};

// The failing call is still printed, and nothing comes after it.
TEST_P(TraceFailAt, OutputEndsAtTheFailingCall) {
    const FailCase& c = GetParam();
    TraceOptions o = clicks(c.clicks);
    o.failAt = c.failAt;
    // The state is asked for so that the check of the last line also proves that a failed run
    // prints none.
    o.state = true;
    const Traced t = trace(o);
    EXPECT_EQ(t.status, ExitRuntimeError);
    EXPECT_EQ(t.err, std::string("run-time error: ") + c.error + "\n");
    ASSERT_FALSE(t.out.empty());
    EXPECT_EQ(t.out.back(), c.lastLine);
    // Event lines are left out of the count, so the number of call lines is the number of the
    // failing call itself.
    EXPECT_EQ(std::count_if(t.out.begin(), t.out.end(), test::isCallLine), c.failAt);
}

const std::vector<TraceClick> HatchThenRectangles = {{"Form1", "Command1"}, {"Form2", "Command1"}};

// Start-up makes calls 1 to 5, so a click's first call is number 6. The hatching's lines at 200,
// 400 and 600 are then calls 6, 7 and 8, and the ball's Circle and Pause are 6 and 7.
INSTANTIATE_TEST_SUITE_P(
    Calls, TraceFailAt,
    ::testing::Values(
        FailCase{1, HatchThenRectangles, "Form2 Show", "Call failed: Show failed"},
        FailCase{3, HatchThenRectangles, "Form2 ScaleHeight 3870",
                 "Call failed: ScaleHeight failed"},
        FailCase{4, {}, "Form1 ScaleWidth 4995", "Call failed: ScaleWidth failed"},
        // The third line of the hatching; the rectangles never run.
        FailCase{8, HatchThenRectangles, "Form1 Line 0x04 600 0 600 3870 0x00000000",
                 "Call failed: Line failed"},
        // The first wait of the ball: Circle, Pause.
        FailCase{7, {{"Form1", "Command4"}}, "Form1 Pause 500000", "Call failed: Pause failed"}));

TEST(TraceRun, AFailAtBeyondTheLastCallChangesNothing) {
    TraceOptions o = clicks({{"Form1", "Command1"}});
    // This counts events as calls and is therefore safely past the end: at the default width the
    // run makes 5 + 24 = 29 calls, and call 35 never comes.
    o.failAt = 9 + 25 + 1;
    const Traced t = trace(o);
    EXPECT_EQ(t.status, ExitOk);
    EXPECT_EQ(t.err, "");
}

// The height is converted to a 16-bit integer by rounding. 32767.5 would become 32768, which does
// not fit, while 32767.4 becomes 32767, the largest value. The read itself succeeds, so its line
// is printed before the error.
TEST(TraceRun, Form2sHeightConversionOverflowsAt32767AndAHalf) {
    TraceOptions o;
    o.clientTwips["Form2"] = QSizeF(5000, 32767.5);
    const Traced t = trace(o);
    EXPECT_EQ(t.status, ExitRuntimeError);
    EXPECT_EQ(t.err.rfind("run-time error: Overflow", 0), 0u) << t.err;
    EXPECT_EQ(t.out.back(), "Form2 ScaleHeight 32767.5");

    o.clientTwips["Form2"] = QSizeF(5000, 32767.4);
    EXPECT_EQ(trace(o).status, ExitOk);
}

// The pictures are the windows' drawing on the background the tool was given:
// the toolkit's unthemed window colour unless told another.
class TracePictures : public ::testing::TestWithParam<std::optional<Color>> {};

// One click on each window gives both pictures something to show. An empty parameter leaves the
// option alone and so tests the default colour.
TEST_P(TracePictures, ShowTheDrawingAfterTheClicksWithTheButtons) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    TraceOptions o = clicks({{"Form1", "Command5"}, {"Form2", "Command2"}});
    // Neither new nor dir exists yet, so the tool has to create both levels.
    o.pngDir = (tmp.path() + "/new/dir").toStdString();
    if (GetParam())
        o.backColor = *GetParam();
    ASSERT_EQ(trace(o).status, ExitOk);
    const Color back = GetParam().value_or(Color::fromRgb(0xEF, 0xEF, 0xEF));

    // What BackColor reads is the same colour, as 0x00BBGGRR.
    TraceOptions clear = clicks({{"Form2", "Command3"}});
    clear.backColor = o.backColor;
    const Traced cleared = trace(clear);
    // For the colour 10 20 30 the expected line ends in 0x00302010, with the red byte lowest.
    char line[64];
    std::snprintf(line, sizeof line, "Form2 BackColor 0x%08X", unsigned(back.value));
    EXPECT_NE(std::find(cleared.out.begin(), cleared.out.end(), line), cleared.out.end()) << line;

    // The reference repeats the same clicks in the same order on the same background, without
    // going through the tool's options or files.
    test::HeadlessRun run({.unsetBackColor = back});
    run.click("Form1", "Command5");
    run.click("Form2", "Command2");
    for (const FormDescription& d : Project().forms) {
        const QImage png(QString::fromStdString(*o.pngDir) + "/" + d.name + ".png");
        ASSERT_FALSE(png.isNull()) << d.name;
        // The default 4995x3870 twips at 15 twips a pixel.
        EXPECT_EQ(png.size(), QSize(333, 258));
        // Setting the alpha bits leaves only the colour to compare.
        EXPECT_EQ(png.pixel(1, 1) | 0xFF000000u, qrgbOf(back)) << d.name;
        const QImage expected = clientAreaWithButtons(d, run.image(d.name), TwipMapping());
        // Images of different formats do not compare equal, so the loaded picture is first brought
        // to the format of the expected one.
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), expected) << d.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, TracePictures,
                         ::testing::Values(std::nullopt, Color::fromRgb(0x10, 0x20, 0x30)));

// Beyond what the tool accepts, as a call into the surface can still carry it: the
// fan's lines end 1e12 twips down, far below the largest image, and every one of
// them shows without undefined behaviour in the surface's arithmetic.
TEST(TraceRun, AFanEndingFarBelowTheWindowShowsDownToItsLastRow) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    TraceOptions o = clicks({{"Form1", "Command7"}});
    // Set directly, because the option parser refuses any side above 491505 twips.
    o.clientTwips["Form1"] = QSizeF(4995, 1e12);
    o.pngDir = tmp.path().toStdString();
    const Traced t = trace(o);
    ASSERT_EQ(t.status, ExitOk) << t.err;
    // The fan starts at half the width, 4995 / 2 = 2497.5.
    EXPECT_EQ(t.out.back(), "Form1 Line 0x04 2497.5 100 4950 1e+12 0x00000000");
    const QImage png(tmp.filePath(QStringLiteral("Form1.png")));
    ASSERT_FALSE(png.isNull());
    const QImage lastRow = png.copy(0, png.height() - 1, png.width(), 1);
    EXPECT_GT(test::countOther(lastRow, DefaultBackColor), 0);
}

// Takes room bytes, then fails every write as a full disk does.
class FullAfter : public std::streambuf {
public:
    explicit FullAfter(std::size_t room) : room_(room) {}
    const std::string& taken() const { return taken_; }

protected:
    int_type overflow(int_type c) override {
        // A call with end-of-file carries no character to store, so it has to report success
        // without using any room.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        if (taken_.size() == room_) {
            // The tool's message ends with the system's text for this error, so errno has to be
            // set before the failure is reported.
            errno = ENOSPC;
            return traits_type::eof();
        }
        taken_.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::size_t room_;
    std::string taken_;
};

// The first line that cannot be written ends the run at once: the call that would
// fail later never runs, and the line says why. What was taken is whole lines.
TEST(TraceRun, TheFirstLineThatCannotBeWrittenEndsTheRun) {
    TraceOptions o = clicks({{"Form1", "Command1"}});
    o.state = true;
    std::ostringstream all;
    std::ostringstream ignored;
    ASSERT_EQ(runTrace(o, all, ignored), ExitOk);
    const std::string everything = all.str();
    // Cutting where a line begins leaves the newline of the line before it, so each limit falls
    // between two lines.
    const std::string withoutState = everything.substr(0, everything.rfind("Form1 state"));

    // Call 20 is a line of the hatching: a run that went on would end in a run-time error.
    const struct {
        // The room is the length of fits, so the next character after that text is the first one
        // refused. The last case has no failing call, since a run that fails prints no state to be
        // cut off.
        const char* what;
        std::string fits;
        std::optional<std::uint64_t> failAt;
    } cases[] = {
        {"the first line", "", 20},
        {"Form2's visible event", everything.substr(0, everything.find("Form2 visible")), 20},
        {"the state lines", withoutState, std::nullopt},
    };
    for (const auto& c : cases) {
        FullAfter full(c.fits.size());
        std::ostream out(&full);
        std::ostringstream err;
        // The options are shared by all cases, so this has to be set anew each time, also back to
        // nothing.
        o.failAt = c.failAt;
        EXPECT_EQ(runTrace(o, out, err), ExitOutputFailed) << c.what;
        EXPECT_EQ(err.str(),
                  "linecircle-trace: cannot write to standard output: No space left on device\n")
            << c.what;
        EXPECT_EQ(full.taken(), c.fits) << c.what;
    }
}

TEST(PngExport, ButtonsCoverTheDrawingWhereTheyStandAndNowhereElse) {
    const FormDescription& form1 = Project().forms.front();
    // The drawing is one solid colour, so any pixel that the buttons touch stands out.
    QImage drawing(333, 258, QImage::Format_RGB32);
    const QRgb ink = qRgb(0, 0, 255);
    drawing.fill(ink);
    const TwipMapping mapping;
    const QImage out = clientAreaWithButtons(form1, drawing, mapping);
    ASSERT_EQ(out.size(), drawing.size());

    QRegion buttons;
    for (const ButtonDescription& b : form1.buttons)
        buttons += buttonRect(b, mapping);
    // Counting gives a single failure message; a check for each pixel could give up to 333 * 258 =
    // 85914.
    int uncovered = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (!buttons.contains(QPoint(x, y)) && out.pixel(x, y) != ink)
                ++uncovered;
    EXPECT_EQ(uncovered, 0) << "pixels outside the buttons changed";

    // Three pixels are taken off each side to leave out the frame, and the cut with the image
    // keeps the pixel reads inside it.
    for (const ButtonDescription& b : form1.buttons) {
        // Inside the frame the face and caption hide the drawing; the caption is dark.
        const QRect face = buttonRect(b, mapping).adjusted(3, 3, -3, -3) & out.rect();
        int blue = 0, dark = 0;
        for (int y = face.top(); y <= face.bottom(); ++y)
            for (int x = face.left(); x <= face.right(); ++x) {
                const QRgb p = out.pixel(x, y);
                blue += p == ink;
                // The ink itself has a grey value of 39 and would count as dark, so this number
                // stands for the caption only together with the check that no blue is left.
                dark += qGray(p) < 100;
            }
        EXPECT_EQ(blue, 0) << b.name;
        EXPECT_GT(dark, 10) << b.name << ": no caption";
    }
}

} // namespace
} // namespace lc::trace
