// The presenter on X servers of each visual the direct path serves (16, 24
// and 30 bits, red and blue either way round), with and without shared
// memory: the server must hold exactly the pixels the window image converts
// to, worked out here from the visual's masks, whether a figure went as its
// pixels or as a fill. Each case starts its own server (Xvnc for the visuals
// Xvfb does not offer); windows are plain X windows of the root visual.
#include "desktop/Uncovered.h"
#include "desktop/x11/X11Presenter.h"
#include "surface/Surface.h"
#include "tests/desktop/support/XvfbServer.h"
#include "tests/support/Figures.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lc {
namespace {

constexpr int Width = test::FiguresWidth, Height = test::FiguresHeight;

// An 8-bit channel at a mask's width, as the toolkit converts it: fewer bits
// keep the top ones, more repeat the top ones (ten bits: the top two again).
std::uint32_t channel(std::uint32_t v, unsigned long mask) {
    const int bits = std::popcount(mask);
    const int shift = std::countr_zero(mask);
    const std::uint32_t c = bits <= 8 ? v >> (8 - bits) : (v << (bits - 8)) | (v >> (16 - bits));
    return c << shift;
}

// A plain window of the root visual, mapped; closed with this object. Windows
// must not overlap: the server keeps no pixels of a covered part.
struct PlainWindow {
    explicit PlainWindow(const std::string& display, int width = Width, int height = Height,
                         int left = 0)
        : d(XOpenDisplay(display.c_str())), width(width), height(height) {
        if (!d)
            return;
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), left, 0, unsigned(width),
                                     unsigned(height), 0, 0, 0);
        XMapWindow(d, window);
        XSync(d, False);
    }
    ~PlainWindow() {
        if (d)
            XCloseDisplay(d);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;

    std::uint32_t pixelOf(QRgb c) const {
        const Visual* v = DefaultVisual(d, DefaultScreen(d));
        return channel(std::uint32_t(qRed(c)), v->red_mask) |
               channel(std::uint32_t(qGreen(c)), v->green_mask) |
               channel(std::uint32_t(qBlue(c)), v->blue_mask);
    }
    // The window's pixels as the server holds them, row by row.
    std::vector<std::uint32_t> read() const {
        std::vector<std::uint32_t> out;
        XImage* xi =
            XGetImage(d, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!xi)
            return out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(std::uint32_t(XGetPixel(xi, x, y)));
        XDestroyImage(xi);
        return out;
    }
    // Pixels of the window that differ from the image's converted ones, those
    // under the buttons (which the figures leave alone) aside.
    int mismatches(const QImage& image, std::string* first,
                   const std::vector<QRect>& buttons = {}) const {
        const std::vector<std::uint32_t> seen = read();
        if (seen.empty())
            return width * height;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool covered = false;
                for (const QRect& b : buttons)
                    covered = covered || b.contains(x, y);
                const std::uint32_t want = pixelOf(image.pixel(x, y));
                const std::uint32_t got =
                    seen[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                if (!covered && got != want && wrong++ == 0)
                    *first = "at " + std::to_string(x) + "," + std::to_string(y) + " seen " +
                             std::to_string(got) + ", expected " + std::to_string(want);
            }
        return wrong;
    }
    Display* d;
    int width, height;
    Window window = 0;
};

// A server with one visual: Xvfb's by depth, or Xvnc's by pixel format.
struct ServerCase {
    const char* name;
    const char* depth;
    const char* bgrFormat; // Xvnc's -pixelformat; null: Xvfb
    bool sharedMemory;
    friend void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }
};

test::XvfbServer::Command serverFor(const ServerCase& c, int width = 320, int height = 240) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    test::XvfbServer::Command command;
    if (c.bgrFormat)
        command.arguments = {"Xvnc",         "-geometry", size,       "-depth",  c.depth,
                             "-pixelformat", c.bgrFormat, "-rfbport", "-1",      "-SecurityTypes",
                             "None",         "-nolisten", "tcp",      "-noreset"};
    else
        command.arguments = {"Xvfb",      "-screen", "0",       size + "x" + c.depth,
                             "-nolisten", "tcp",     "-noreset"};
    if (!c.sharedMemory)
        command.arguments.insert(command.arguments.end(), {"-extension", "MIT-SHM"});
    return command;
}

std::vector<std::string> optionsFor(bool sharedMemory) {
    return sharedMemory ? std::vector<std::string>{}
                        : std::vector<std::string>{"-extension", "MIT-SHM"};
}

const ServerCase ServerCases[] = {
    {"Depth16", "16", nullptr, true}, {"Depth16NoSharedMemory", "16", nullptr, false},
    {"Depth24", "24", nullptr, true}, {"Depth24NoSharedMemory", "24", nullptr, false},
    {"Depth30", "30", nullptr, true}, {"Depth30NoSharedMemory", "30", nullptr, false},
    {"Bgr888", "24", "bgr888", true}, {"Bgr888NoSharedMemory", "24", "bgr888", false},
    {"Bgr565", "16", "bgr565", true}, {"Bgr565NoSharedMemory", "16", "bgr565", false},
};

std::string nameOf(const ::testing::TestParamInfo<ServerCase>& info) {
    return info.param.name;
}

class Visuals : public ::testing::TestWithParam<ServerCase> {};

TEST_P(Visuals, TheServerHoldsTheExactColoursOfEachFigure) {
    const ServerCase& c = GetParam();
    test::XvfbServer server(serverFor(c));
    ASSERT_TRUE(server.running()) << "no server for " << c.name;
    PlainWindow w(server.display());
    ASSERT_NE(w.d, nullptr);
    const auto served = X11Presenter::open(server.display(), std::uint32_t(w.window), nullptr);
    ASSERT_NE(served, nullptr) << c.name << " is not served";
    X11Presenter& presenter = *served;
    QImage image(Width, Height, QImage::Format_RGB32);
    presenter.prepare(image.size());
    EXPECT_EQ(presenter.sharesMemory(), c.sharedMemory);

    // The program's colours in stripes, then two figures over them, each sent alone.
    const QRgb colours[] = {0xFFF0F0F0, 0xFF0000FF, 0xFF008000, 0xFF000080,
                            0xFFFF0000, 0xFFFFFFFF, 0xFF000000, 0xFF123456};
    for (int i = 0; i < 8; ++i)
        QPainter(&image).fillRect(QRect(i * Width / 8, 0, Width / 8, Height),
                                  QColor::fromRgb(colours[i]));
    presenter.present(image, QRegion(image.rect()));
    const QRect figures[] = {QRect(3, 5, 2, 30), QRect(10, 20, 37, 3)};
    for (const QRect& f : figures) {
        QPainter(&image).fillRect(f, QColor(0, 0x80, 0));
        presenter.present(image, QRegion(f));
    }
    presenter.confirm();
    EXPECT_EQ(presenter.unconfirmed(), 0);
    std::string first;
    EXPECT_EQ(w.mismatches(image, &first), 0) << first;
}

// Buttons as a window has them: two that overlap and one on its own, so that a
// figure crosses none, one or several.
const std::vector<QRect> Buttons{QRect(20, 60, 30, 12), QRect(49, 60, 30, 12),
                                 QRect(40, 5, 20, 10)};

// One window's figures as the program sends them: around the buttons, solid
// ones as fills where fills is set. Its twin sends every figure as pixels.
struct Sender {
    X11Presenter& presenter;
    bool fills;
    void send(const Surface& s, const Figure& f) const {
        if (f.rect.isEmpty())
            return;
        const Uncovered visible(f.rect, Buttons);
        const std::span<const QRect> rects = visible.rects();
        if (fills && f.partsColour && rects.size() == 1 && rects.front() == f.rect)
            presenter.presentParts(s.pixels(), f.rect, f.parts, *f.partsColour);
        else
            presenter.presentRects(s.pixels(), rects, fills ? f.solid : std::optional<QRgb>());
    }
};

Figure draw(Surface& s, const test::FigureCase& f, Color colour) {
    const std::int32_t flags = f.flags | Flag::ColorGiven;
    return f.circle ? s.Circle(flags, f.a, f.b, f.c, colour)
                    : s.Line(flags, f.a, f.b, f.c, f.d, colour);
}

// Two windows side by side on one server: one gets the fills, its twin the
// same figures as pixels; both must end up as the image, and as each other.
struct Twins {
    explicit Twins(const std::string& display)
        : filled(display), pixels(display, Width, Height, Width + 10),
          fillPresenter(X11Presenter::open(display, std::uint32_t(filled.window), nullptr)),
          pixelPresenter(X11Presenter::open(display, std::uint32_t(pixels.window), nullptr)) {}
    bool served() const { return fillPresenter && pixelPresenter; }
    void send(const Surface& s, const Figure& f) {
        Sender{*fillPresenter, true}.send(s, f);
        Sender{*pixelPresenter, false}.send(s, f);
    }
    void sendAll(const Surface& s) {
        fillPresenter->present(s.pixels(), QRegion(0, 0, Width, Height));
        pixelPresenter->present(s.pixels(), QRegion(0, 0, Width, Height));
    }
    // What differs, empty when nothing does.
    std::string check(const QImage& image) {
        fillPresenter->confirm();
        pixelPresenter->confirm();
        std::string first;
        if (filled.mismatches(image, &first, Buttons) != 0)
            return "against the image: " + first;
        const std::vector<std::uint32_t> a = filled.read(), b = pixels.read();
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return "against the window sent pixels, at " + std::to_string(int(i) % Width) +
                       "," + std::to_string(int(i) / Width) + ": " + std::to_string(a[i]) +
                       " and " + std::to_string(b[i]);
        return a.size() == b.size() && !a.empty() ? "" : "windows not read";
    }
    PlainWindow filled, pixels;
    std::unique_ptr<X11Presenter> fillPresenter, pixelPresenter;
};

Surface makeSurface() {
    return Surface(TwipMapping(15.0, 1.0), QSize(Width, Height),
                   Surface::Pens{Color::fromRgb(0, 0, 255), DefaultBackColor, 2});
}

// A server of the case's visual with the twins on it, both sent a plain
// surface whole: where each test's figures start.
class TwinWindows : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        const ServerCase& c = GetParam();
        server_.emplace(serverFor(c));
        ASSERT_TRUE(server_->running()) << "no server for " << c.name;
        twins_.emplace(server_->display());
        ASSERT_NE(twins_->filled.d, nullptr);
        ASSERT_TRUE(twins_->served()) << c.name << " is not served";
        twins_->sendAll(s);
    }

    std::optional<test::XvfbServer> server_;
    std::optional<Twins> twins_;
    Surface s = makeSurface();
};

// Every figure kind in every colour, each over the one before, each confirmed
// and compared alone: with the window image, and with a window sent the same
// figures as pixels, the buttons' places included.
TEST_P(TwinWindows, EachSolidFigureAsAFillLeavesThePixelsAnImageWould) {
    EXPECT_EQ(twins_->fillPresenter->sharesMemory(), GetParam().sharedMemory);
    int solid = 0;
    for (const test::FigureCase& f : test::FigureCases)
        for (const Color colour : test::FigureColours) {
            const Figure drawn = draw(s, f, colour);
            solid += drawn.solid ? 1 : 0;
            twins_->send(s, drawn);
            const std::string wrong = twins_->check(s.image());
            ASSERT_EQ(wrong, "") << f.name << " in colour " << colour.value;
        }
    EXPECT_GT(solid, 0);
}

// One handler's figures, fills and pixels in turn and confirmed only at its
// end, as a fan over a hatching is: a fill must not be overtaken by an image
// put sent before it, nor overtake one sent after it.
TEST_P(TwinWindows, FillsAndImagePutsMixedInOneHandlerLandInOrder) {
    const Color red = Color::fromRgb(255, 0, 0), green = Color::fromRgb(0, 128, 0);
    const std::int32_t line = Flag::StartGiven | Flag::ColorGiven;
    for (float y = 150; y < 1200; y += 150)
        twins_->send(s, s.Line(line, 0, y, 1500, y, green)); // fills
    twins_->send(s, s.Line(line, 0, 0, 1500, 1200, red));    // pixels over them
    twins_->send(s, s.Circle(Flag::ColorGiven, 750, 600, 300, green));
    twins_->send(
        s, s.Line(line | Flag::FilledBox, 300, 300, 900, 700, s.backColor())); // a fill over both
    twins_->send(s, s.Line(line, 0, 1200, 1500, 0, green));
    twins_->send(s, s.Line(line, 600, 0, 600, 1200, red)); // a fill over the diagonal
    twins_->send(s, s.Line(line | Flag::OutlineBox, 150, 150, 1350, 1050, red));
    twins_->send(s, s.Line(line, 600, 0, 600, 1200, s.backColor())); // and one in another colour
    EXPECT_EQ(twins_->check(s.image()), "");
}

// Fills that repeat the last one's rectangles, as a sweep's do, in the same
// colour or another, and after other figures: each lands as the image has it.
TEST_P(TwinWindows, RepeatedFillsLandInTheirColour) {
    const Color red = Color::fromRgb(255, 0, 0), green = Color::fromRgb(0, 128, 0);
    const std::int32_t line = Flag::StartGiven | Flag::ColorGiven;
    const struct {
        const char* name;
        std::int32_t flags;
        float x1, y1, x2, y2;
        Color colour;
    } steps[] = {
        {"a line", line, 600, 0, 600, 1200, red},
        {"the same line", line, 600, 0, 600, 1200, red},
        {"the same in another colour", line, 600, 0, 600, 1200, green},
        {"another line", line, 300, 0, 300, 1200, green},
        {"the first again", line, 600, 0, 600, 1200, green},
        {"a diagonal over it", line, 0, 0, 1500, 1200, red},
        {"the first once more", line, 600, 0, 600, 1200, green},
        {"a box across two buttons", line | Flag::FilledBox, 0, 750, 1500, 1050, red},
        {"the box again", line | Flag::FilledBox, 0, 750, 1500, 1050, red},
        {"the box in another colour", line | Flag::FilledBox, 0, 750, 1500, 1050, green},
    };
    for (const auto& step : steps) {
        twins_->send(s, s.Line(step.flags, step.x1, step.y1, step.x2, step.y2, step.colour));
        ASSERT_EQ(twins_->check(s.image()), "") << step.name;
    }
}

// A long run of figures with no confirmation asked for, as the sweep's: no
// call returns more than MaxUnconfirmed calls ahead of the server, and what the
// server holds at the end is the image.
TEST_P(TwinWindows, ALongRunOfFiguresStaysWithinTheConfirmationBound) {
    const Color colours[] = {Color::fromRgb(255, 0, 0), Color::fromRgb(0, 0, 128),
                             DefaultBackColor};
    const std::int32_t line = Flag::StartGiven | Flag::ColorGiven;
    int highest = 0;
    for (int i = 0; i < 1000; ++i) {
        const float x = float(i % 1500);
        const Color colour = colours[(i / 7) % 3];
        twins_->send(s, i % 5 == 4 ? s.Line(line, x, 0, 1500 - x, 1200, colour)
                                   : s.Line(line, x, 0, x, 1200, colour));
        highest = std::max(highest, twins_->fillPresenter->unconfirmed());
    }
    EXPECT_LE(highest, ConfirmationPolicy::MaxUnconfirmed);
    EXPECT_EQ(twins_->check(s.image()), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, Visuals, ::testing::ValuesIn(ServerCases), nameOf);
INSTANTIATE_TEST_SUITE_P(Servers, TwinWindows, ::testing::ValuesIn(ServerCases), nameOf);

// A DirectColor window's pixels index its colour map, though its masks look
// like a TrueColor visual's: it is not served, and a TrueColor window beside
// it on the same server is.
TEST(WindowVisual, ADirectColorWindowIsNotServed) {
    test::XvfbServer server("320x240x24", {});
    ASSERT_TRUE(server.running());
    PlainWindow trueColour(server.display());
    ASSERT_NE(trueColour.d, nullptr);
    Display* d = trueColour.d;
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(d);
    wanted.depth = 24;
    wanted.c_class = DirectColor;
    int found = 0;
    XVisualInfo* direct =
        XGetVisualInfo(d, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &found);
    ASSERT_GT(found, 0) << "the server offers no DirectColor visual";
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(d, DefaultRootWindow(d), direct->visual, AllocNone);
    const Window window =
        XCreateWindow(d, DefaultRootWindow(d), Width + 10, 0, Width, Height, 0, 24, InputOutput,
                      direct->visual, CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    XFree(direct);
    XMapWindow(d, window);
    XSync(d, False);
    EXPECT_EQ(X11Presenter::open(server.display(), std::uint32_t(window), nullptr), nullptr);
    EXPECT_NE(X11Presenter::open(server.display(), std::uint32_t(trueColour.window), nullptr),
              nullptr);
}

class ManyRectangles : public ::testing::TestWithParam<bool> {};

// A region of more rectangles than one request may carry (a checkerboard of
// single pixels): the fill goes in several requests, each within its length.
TEST_P(ManyRectangles, AFillOfMoreThanOneRequestHoldsEveryPixel) {
    constexpr int Side = 300;
    test::XvfbServer server("640x480x24", optionsFor(GetParam()));
    ASSERT_TRUE(server.running());
    PlainWindow w(server.display(), Side, Side);
    ASSERT_NE(w.d, nullptr);
    const auto served = X11Presenter::open(server.display(), std::uint32_t(w.window), nullptr);
    ASSERT_NE(served, nullptr);
    X11Presenter& presenter = *served;
    QImage image(Side, Side, QImage::Format_RGB32);
    image.fill(0xFFF0F0F0);
    presenter.present(image, QRegion(image.rect()));
    std::vector<QRect> cells;
    for (int y = 0; y < Side; ++y)
        for (int x = y % 2; x < Side; x += 2)
            cells.emplace_back(x, y, 1, 1);
    QRegion board;
    board.setRects(cells.data(), int(cells.size()));
    ASSERT_GT(board.rectCount(), 65536 / 2) << "fewer rectangles than one request may carry";
    for (const QRect& r : cells)
        image.setPixel(r.topLeft(), 0xFF000080);
    presenter.presentFill(image, board, 0xFF000080);
    presenter.confirm();
    EXPECT_EQ(presenter.errorsDiscarded(), 0u);
    std::string first;
    EXPECT_EQ(w.mismatches(image, &first), 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Either, ManyRectangles, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "SharedMemory" : "NoSharedMemory");
                         });

class DestroyedWindow : public ::testing::TestWithParam<bool> {};

// Another client destroys the window: every figure sent after that earns an
// error from the server, which must be read and dropped, not kept.
TEST_P(DestroyedWindow, ErrorsAreReadAndDroppedSoMemoryStaysFlat) {
    test::XvfbServer server("320x240x24", optionsFor(GetParam()));
    ASSERT_TRUE(server.running());
    PlainWindow w(server.display());
    ASSERT_NE(w.d, nullptr);
    const auto served = X11Presenter::open(server.display(), std::uint32_t(w.window), nullptr);
    ASSERT_NE(served, nullptr);
    X11Presenter& presenter = *served;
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
