// The built program on native Wayland: a compositor (weston) runs nested in a
// private X server, in an X window of its own, so that input can be sent to it
// through XTEST and its picture read back. The compositor places windows where
// it likes; the test finds them by their client areas, the only pixels of
// exactly the background colour.
#include "tests/desktop/x11/Desktop.h"
#include "tests/desktop/x11/ProgramProcess.h"
#include "tests/desktop/x11/XvfbServer.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* Weston = "/usr/bin/weston";
constexpr QSize Output(1400, 1000);
constexpr QSize Client(333, 258);
// The windows take the desktop palette's window colour: here the toolkit's own.
// Its window decorations take it too, so they are left out (the program runs
// without them) for the client areas to stand out against the desktop.
constexpr Color Background = Color::fromRgb(0xEF, 0xEF, 0xEF);
constexpr Color Green = Color::fromRgb(0, 0x80, 0);
constexpr Color Red = Color::fromRgb(0xFF, 0, 0);

// Button centres in a client area, pixels (twips / 15).
constexpr QPoint Form1Ball((2400 + 730 / 2) / 15, (3480 + 370 / 2) / 15);
constexpr QPoint Form1Fan((2880 + 850 / 2) / 15, (240 + 370 / 2) / 15);
constexpr QPoint Form2Rectangles((4080 + 970 / 2) / 15, (3480 + 370 / 2) / 15);
constexpr QPoint Form2Circles((0 + 850 / 2) / 15, (3480 + 370 / 2) / 15);

bool isBackground(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) | 0xFF000000u) == qrgbOf(Background);
}

// Top-left corners of client areas: a background pixel with none left of it or
// above it, and background along the client's top row and left column.
std::vector<QPoint> clientCorners(const QImage& image) {
    std::vector<QPoint> corners;
    for (int y = 1; y + Client.height() <= image.height(); ++y)
        for (int x = 1; x + Client.width() <= image.width(); ++x) {
            if (!isBackground(image, x, y) || isBackground(image, x - 1, y) ||
                isBackground(image, x, y - 1))
                continue;
            bool edges = true;
            for (int i = 0; i < Client.width() && edges; ++i)
                edges = isBackground(image, x + i, y);
            for (int i = 0; i < 200 && edges; ++i) // above the button row
                edges = isBackground(image, x, y + i);
            if (edges)
                corners.emplace_back(x, y);
        }
    return corners;
}

class NativeWayland : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(Weston, X_OK) != 0)
            GTEST_SKIP() << "no " << Weston;
        char dir[] = "/tmp/linecircle-wayland-XXXXXX";
        ASSERT_TRUE(mkdtemp(dir));
        runtimeDir_ = dir;
        server_.emplace("1500x1100x24");
        ASSERT_TRUE(server_->running());
        desktop_.emplace(server_->display());
        ASSERT_TRUE(desktop_->connected());
        socket_ = "wayland-linecircle-" + std::to_string(getpid());
        weston_.emplace(Weston,
                        std::vector<std::string>{"--backend=x11-backend.so", "--socket=" + socket_,
                                                 "--width=" + std::to_string(Output.width()),
                                                 "--height=" + std::to_string(Output.height()),
                                                 "--use-pixman", "--idle-time=0", "--no-config"},
                        environment());
        for (auto until = Clock::now() + 10s; !find("Weston Compositor") && Clock::now() < until;)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(find("Weston Compositor")) << weston_->stderrText();
        const std::string socketPath = runtimeDir_ + "/" + socket_;
        for (auto until = Clock::now() + 10s;
             access(socketPath.c_str(), F_OK) != 0 && Clock::now() < until;)
            std::this_thread::sleep_for(50ms);
    }

    void TearDown() override {
        program_.reset();
        weston_.reset();
        if (!runtimeDir_.empty())
            std::filesystem::remove_all(runtimeDir_);
    }

    std::map<std::string, std::optional<std::string>> environment() const {
        return {{"DISPLAY", server_->display()},
                {"XDG_RUNTIME_DIR", runtimeDir_},
                {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "1"},
                {"WAYLAND_DISPLAY", socket_},
                {"QT_QPA_PLATFORM", "wayland"}};
    }

    std::optional<TopWindow> find(const std::string& prefix) {
        for (const TopWindow& w : desktop_->windows())
            if (w.title.rfind(prefix, 0) == 0)
                return w;
        return std::nullopt;
    }

    QImage screen() {
        const auto w = find("Weston Compositor");
        return w ? desktop_->grab(w->id) : QImage();
    }

    // A click at a point of the compositor's output. The pointer leaves the
    // compositor's window first: entering it again tells the compositor where
    // the pointer is (it follows motion only relatively).
    void click(QPoint at) {
        const auto w = find("Weston Compositor");
        ASSERT_TRUE(w);
        desktop_->movePointer(w->geometry.bottomRight() + QPoint(20, 20));
        std::this_thread::sleep_for(30ms);
        desktop_->movePointer(w->geometry.topLeft() + at);
        std::this_thread::sleep_for(30ms);
        desktop_->click(w->id, at);
    }

    // Starts the program until Form1 (on top, with its fan button) and Form2
    // lie apart enough for the buttons used to be seen; the compositor places
    // them at random.
    bool startWithBothInSight() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            program_.reset();
            program_.emplace(LINECIRCLE_PATH, std::vector<std::string>{}, environment());
            std::vector<QPoint> corners;
            QImage shot;
            // Shown and painted: the program has gone quiet.
            for (int look = 0; look < 4 && corners.size() < 2; ++look) {
                if (!program_->waitUntilQuiet(10s))
                    break;
                std::this_thread::sleep_for(200ms);
                shot = screen();
                corners = clientCorners(shot);
            }
            if (corners.size() != 2)
                continue; // one lies over the other's corner
            // Form1 has a button near its top; Form2 has none there.
            const bool firstIsForm1 = !isBackground(shot, corners[0].x() + Form1Fan.x(),
                                                    corners[0].y() + Form1Fan.y() - 8);
            form1_ = firstIsForm1 ? corners[0] : corners[1];
            form2_ = firstIsForm1 ? corners[1] : corners[0];
            // Form1 is on top: Form2's buttons must lie outside Form1's frame
            // (its client area with room for the decorations).
            const QRect frame1 = QRect(form1_, Client).adjusted(-10, -40, 10, 10);
            if (!frame1.contains(form2_ + Form2Rectangles) &&
                !frame1.contains(form2_ + Form2Circles))
                return true;
        }
        return false;
    }

    std::optional<XvfbServer> server_;
    std::optional<Desktop> desktop_;
    std::optional<ProgramProcess> weston_, program_;
    std::string runtimeDir_, socket_;
    QPoint form1_, form2_;
};

// A click on Form2 made while Form1's ball rolls is handled after the ball, and
// what its routine draws stays: the compositor's change of the active window
// that follows loses no pixels.
TEST_F(NativeWayland, AClickOnTheOtherWindowDuringARoutineIsHandledAfterIt) {
    ASSERT_TRUE(startWithBothInSight())
        << "the windows were not found apart; " << saveForInspection(screen(), "wayland-start");
    struct Round {
        QPoint button; // of Form2
        Color color;   // of its pattern
    };
    for (const Round& r : {Round{Form2Rectangles, Green}, Round{Form2Circles, Red}}) {
        click(form1_ + Form1Ball);
        std::this_thread::sleep_for(150ms); // the ball rolls for about half a second
        click(form2_ + r.button);
        const QRect client2(form2_, QSize(Client.width(), 220)); // above the buttons
        QImage shot;
        for (auto until = Clock::now() + 20s; Clock::now() < until;) {
            std::this_thread::sleep_for(200ms);
            if (!program_->waitUntilQuiet(10s))
                break;
            shot = screen();
            if (countColor(shot.copy(client2), r.color) > 1000)
                break;
        }
        EXPECT_GT(countColor(shot.copy(client2), r.color), 1000)
            << "Form2's pattern did not show after the ball; "
            << saveForInspection(shot, "wayland-after") << "; stderr: " << program_->stderrText();
    }
}

} // namespace
} // namespace lc::test
