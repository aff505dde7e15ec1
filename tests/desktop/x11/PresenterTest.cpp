// The presenter on X servers of each depth the direct path serves, with and
// without shared memory: the server must hold exactly the pixels the window
// image converts to, worked out here from the visual's layout. Each case starts
// its own Xvfb; windows are plain X windows of the root visual.
#include "desktop/x11/X11Presenter.h"
#include "tests/desktop/x11/XvfbServer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <malloc.h>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lc {
namespace {

constexpr int Width = 64, Height = 40;

// The pixel value a colour has at a depth, as the toolkit converts it: fewer
// bits keep the top ones, ten bits repeat the top two.
std::uint32_t pixelAt(int depth, QRgb c) {
    const std::uint32_t r = qRed(c), g = qGreen(c), b = qBlue(c);
    switch (depth) {
    case 16:
        return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 30: {
        const auto ten = [](std::uint32_t v) { return v << 2 | v >> 6; };
        return ten(r) << 20 | ten(g) << 10 | ten(b);
    }
    default:
        return r << 16 | g << 8 | b;
    }
}

// A plain window of the root visual, mapped; closed with this object.
struct PlainWindow {
    explicit PlainWindow(const std::string& display) : d(XOpenDisplay(display.c_str())) {
        if (!d)
            return;
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, Width, Height, 0, 0, 0);
        XMapWindow(d, window);
        XSync(d, False);
    }
    ~PlainWindow() {
        if (d)
            XCloseDisplay(d);
    }
    // Pixels of the window that differ from the image's converted ones.
    int mismatches(const QImage& image, int depth, std::string* first) const {
        XImage* xi = XGetImage(d, window, 0, 0, Width, Height, AllPlanes, ZPixmap);
        if (!xi)
            return Width * Height;
        int wrong = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const std::uint32_t want = pixelAt(depth, image.pixel(x, y));
                const std::uint32_t seen = std::uint32_t(XGetPixel(xi, x, y));
                if (seen != want && wrong++ == 0)
                    *first = "at " + std::to_string(x) + "," + std::to_string(y) + " seen " +
                             std::to_string(seen) + ", expected " + std::to_string(want);
            }
        XDestroyImage(xi);
        return wrong;
    }
    Display* d;
    Window window = 0;
};

struct DepthCase {
    const char* name;
    int depth;
    bool sharedMemory;
    friend void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::string> optionsFor(bool sharedMemory) {
    return sharedMemory ? std::vector<std::string>{}
                        : std::vector<std::string>{"-extension", "MIT-SHM"};
}

class Depths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Depths, TheServerHoldsTheExactColoursOfEachFigure) {
    const DepthCase& c = GetParam();
    test::XvfbServer server("320x240x" + std::to_string(c.depth), optionsFor(c.sharedMemory));
    ASSERT_TRUE(server.running());
    PlainWindow w(server.display());
    ASSERT_NE(w.d, nullptr);
    X11Presenter presenter(server.display(), std::uint32_t(w.window), nullptr, nullptr);
    QImage image(Width, Height, QImage::Format_RGB32);
    ASSERT_TRUE(presenter.direct(image.size())) << "depth " << c.depth << " is not served";
    EXPECT_EQ(presenter.sharesMemory(), c.sharedMemory);

    // The program's colours in stripes, then two figures over them, each sent alone.
    const QRgb colours[] = {0xFFF0F0F0, 0xFF0000FF, 0xFF008000, 0xFF000080,
                            0xFFFF0000, 0xFFFFFFFF, 0xFF000000, 0xFF123456};
    for (int i = 0; i < 8; ++i)
        QPainter(&image).fillRect(QRect(i * 8, 0, 8, Height), QColor::fromRgb(colours[i]));
    presenter.present(image, QRegion(image.rect()));
    const QRect figures[] = {QRect(3, 5, 2, 30), QRect(10, 20, 37, 3)};
    for (const QRect& f : figures) {
        QPainter(&image).fillRect(f, QColor(0, 0x80, 0));
        presenter.present(image, QRegion(f));
    }
    presenter.confirm();
    EXPECT_EQ(presenter.unconfirmed(), 0);
    std::string first;
    EXPECT_EQ(w.mismatches(image, c.depth, &first), 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Visuals, Depths,
                         ::testing::Values(DepthCase{"Depth16", 16, true},
                                           DepthCase{"Depth16NoSharedMemory", 16, false},
                                           DepthCase{"Depth24", 24, true},
                                           DepthCase{"Depth24NoSharedMemory", 24, false},
                                           DepthCase{"Depth30", 30, true},
                                           DepthCase{"Depth30NoSharedMemory", 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class DestroyedWindow : public ::testing::TestWithParam<bool> {};

// Another client destroys the window: every figure sent after that earns an
// error from the server, which must be read and dropped, not kept.
TEST_P(DestroyedWindow, ErrorsAreReadAndDroppedSoMemoryStaysFlat) {
    test::XvfbServer server("320x240x24", optionsFor(GetParam()));
    ASSERT_TRUE(server.running());
    PlainWindow w(server.display());
    ASSERT_NE(w.d, nullptr);
    X11Presenter presenter(server.display(), std::uint32_t(w.window), nullptr, nullptr);
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(0xFF0000FF);
    presenter.present(image, QRegion(image.rect()));
    presenter.confirm();
    ASSERT_EQ(presenter.errorsDiscarded(), 0u);
    XDestroyWindow(w.d, w.window);
    XSync(w.d, False);

    constexpr int Figures = 20000;
    const QRegion figure(QRect(1, 1, 2, 30));
    presenter.present(image, figure); // any first allocations
    presenter.confirm();
    const std::size_t heapBefore = mallinfo2().uordblks;
    for (int i = 1; i < Figures; ++i)
        presenter.present(image, figure);
    presenter.confirm();
    const std::size_t heapAfter = mallinfo2().uordblks;
    EXPECT_EQ(presenter.errorsDiscarded(), std::uint64_t(Figures));
    EXPECT_LT(heapAfter, heapBefore + std::size_t(64) * 1024)
        << "the heap grew by " << (heapAfter - heapBefore) << " bytes over " << Figures
        << " figures";
}

INSTANTIATE_TEST_SUITE_P(Either, DestroyedWindow, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "SharedMemory" : "NoSharedMemory");
                         });

} // namespace
} // namespace lc
