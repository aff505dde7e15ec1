// Real windows whose device pixel ratio changes while the program runs, as
// when a window moves to a screen of another scale: the toolkit's factor for
// the screen changed in this process, the X window sized again to keep its
// size in logical pixels, as a compositor's scale does.
#include "app/Project.h"
#include "runtime/ButtonLayout.h"
#include "runtime/FormPens.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/x11/RunningForms.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <private/qhighdpiscaling_p.h>
#include <qpa/qplatformwindow.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace lc {
namespace {

constexpr QSize Client(333, 258);

class RatioChange : public test::RunningForms {
protected:
    void TearDown() override {
        QHighDpiScaling::setScreenFactor(form1->windowHandle()->screen(), 1.0);
        RunningForms::TearDown();
        // The closed windows' destruction read while they are there to hear it.
        test::waitUntil([] { return false; }, 100);
    }

    // Form1's picture at a ratio after these clicks on a fresh window.
    QImage model(const std::vector<const char*>& clicks, int ratio) {
        test::HeadlessRun run(
            {.mapping = TwipMapping(15.0, ratio), .unsetBackColor = backend.windowColor()});
        for (const char* c : clicks)
            run.click("Form1", c);
        return run.image("Form1").convertToFormat(QImage::Format_RGB32);
    }

    // The toolkit's ratio for the window's screen, without the event loop.
    void setRatio(int ratio) {
        QHighDpiScaling::setScreenFactor(form1->windowHandle()->screen(), ratio);
    }
    // The X window sized to the client area at the ratio; the toolkit reads
    // the change in its event loop.
    // Done by the server before this returns, so that later figures find it.
    void sizeWindow(int ratio) {
        QPlatformWindow* native = form1->windowHandle()->handle();
        native->setGeometry(QRect(native->geometry().topLeft(), Client * ratio));
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11->connection();
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    // Empty when the window shows the model outside its buttons (and a
    // logical pixel round them), its buttons painted; else how it differs.
    std::string differences(const QImage& seen, const QImage& model, int ratio,
                            bool buttonsPainted = true) {
        if (seen.size() != model.size())
            return "a window of " + std::to_string(seen.width()) + "x" +
                   std::to_string(seen.height());
        QRegion buttons;
        for (const ButtonDescription& b : Project().forms.front().buttons) {
            const QRect r = buttonRect(b, TwipMapping(15.0, 1.0)).adjusted(-1, -1, 1, 1);
            buttons += QRect(r.topLeft() * ratio, r.size() * ratio);
        }
        int n = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                if (!buttons.contains(QPoint(x, y)) &&
                    ((seen.pixel(x, y) ^ model.pixel(x, y)) & 0xFFFFFF) != 0)
                    ++n;
        if (n)
            return std::to_string(n) + " pixels differ from the model at ratio " +
                   std::to_string(ratio);
        for (const QRect& b : buttonsPainted ? buttons : QRegion())
            if (test::countOther(seen, backend.windowColor(),
                                 b.adjusted(ratio, ratio, -ratio, -ratio)) == 0)
                return "a button not painted";
        return "";
    }

    // Empty once the window shows the model, within the bound.
    std::string waitFor(const std::vector<const char*>& clicks, int ratio,
                        const std::string& name) {
        const QImage expected = model(clicks, ratio);
        std::string complaint;
        test::waitUntil([&] {
            complaint = differences(shot().convertToFormat(QImage::Format_RGB32), expected, ratio);
            return complaint.empty();
        });
        return complaint.empty()
                   ? ""
                   : complaint + "; " + test::saveForInspection(shot(), "ratio-" + name) + ", " +
                         test::saveForInspection(expected, "ratio-" + name + "-model");
    }
};

TEST_F(RatioChange, TheWindowShowsBackgroundThenDrawsAtTheNewRatio) {
    runtime.click("Form1", "Command1");
    ASSERT_EQ(waitFor({"Command1"}, 1, "hatching-at-1"), "");
    setRatio(2);
    sizeWindow(2);
    EXPECT_EQ(waitFor({}, 2, "changed-to-2"), "");
    runtime.click("Form1", "Command7");
    EXPECT_EQ(waitFor({"Command7"}, 2, "fan-at-2"), "");
    setRatio(1);
    sizeWindow(1);
    EXPECT_EQ(waitFor({}, 1, "changed-to-1"), "");
    runtime.click("Form1", "Command1");
    EXPECT_EQ(waitFor({"Command1"}, 1, "hatching-back-at-1"), "");
}

// A routine holds the event loop: a change the toolkit reports meanwhile is
// taken up at the next figure, and the routine goes on at the new ratio. Seen
// as the routine ends, before the event loop (the toolkit then paints the
// buttons at the new ratio, and the X server has the area the window grew by
// painted again).
TEST_F(RatioChange, ARoutineRunningGoesOnAtTheNewRatio) {
    runtime.click("Form1", "Command1");
    ASSERT_EQ(waitFor({"Command1"}, 1, "before-routine"), "");
    // From the fan's tenth line on, its lines on a window repainted at ratio 2.
    Surface expected(TwipMapping(15.0, 2.0), Client * 2,
                     pensOf(Project().forms.front(), backend.windowColor()));
    int lines = 0;
    backend.probe = [&](const Call& call) {
        const auto* line = std::get_if<LineCall>(&call.args);
        if (!line || std::string(call.form) != "Form1" || ++lines < 10)
            return;
        if (lines == 10) {
            setRatio(2);
            sizeWindow(2);
        }
        expected.Line(line->flags, line->x1, line->y1, line->x2, line->y2, line->color);
    };
    runtime.click("Form1", "Command7");
    backend.probe = nullptr;
    const QImage seen = shot().convertToFormat(QImage::Format_RGB32);
    const QImage model = expected.image().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(lines, 20);
    EXPECT_EQ(differences(seen, model, 2, false), "")
        << test::saveForInspection(seen, "ratio-routine") << ", "
        << test::saveForInspection(model, "ratio-routine-model");
}

} // namespace
} // namespace lc
