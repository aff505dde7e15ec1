// The Wayland presenter in this process on a weston of the test's own
// (pixman), behind the proxy that can hold back buffer releases: a plain
// toolkit window of the figures' size, the presenter made for it as the
// program makes it. Figures must land (read back from the output), the
// buffers stay within their bound while the compositor holds them all, a
// buffer used again gets exactly the figures it missed, an idle pause gives
// memory back, and a pool that cannot be made falls back to the toolkit's
// repaint instead of waiting for a release that never comes.
#include "desktop/wayland/WaylandPresenter.h"
#include "desktop/wayland/WaylandBufferPool.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/wayland/WestonDesktop.h"
#include "tests/support/Pixels.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <qpa/qplatformnativeinterface.h>

#include <gtest/gtest.h>

#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
// While set, the pool's memory file cannot be made (descriptors exhausted);
// everyone else's can.
std::atomic<bool> failPoolFile{false};
} // namespace

// Interposed on the C library's: the presenter's pool finds this one first.
extern "C" int memfd_create(const char* name, unsigned int flags) {
    if (failPoolFile && std::strcmp(name, "linecircle-figures") == 0) {
        errno = EMFILE;
        return -1;
    }
    return int(syscall(SYS_memfd_create, name, flags));
}

namespace lc::test {
namespace {

WestonDesktop* weston = nullptr;
constexpr QSize Size(333, 258);
// The background the test's desktop finds windows by.
QRgb back() {
    return qrgbOf(Background);
}

void settle(int ms) {
    waitUntil([] { return false; }, ms);
}

// The memory the process shares (its buffers' pages among it), in KiB.
long sharedKiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("RssShmem:", 0) == 0)
            return std::atol(line.c_str() + 9);
    return -1;
}

// A window that paints its background and counts the toolkit's repaints.
class PlainWindow : public QRasterWindow {
public:
    PlainWindow() {
        resize(Size);
        setTitle(QStringLiteral("presenter-test"));
    }
    int repaints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++repaints;
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor::fromRgb(back()));
    }
};

struct Shown {
    PlainWindow window;
    QImage image{Size, QImage::Format_RGB32};
    std::unique_ptr<WaylandPresenter> presenter;
    int toolkitRepaints = 0;
    std::optional<QPoint> corner; // of the window on the output

    Shown() {
        image.fill(back());
        // The compositor draws its pointer into the output: far from any window.
        weston->x().movePointer(QPoint(1398, 998));
        window.show();
        waitUntil([&] { return window.isExposed() && window.repaints > 0; });
        // Placed by the compositor: the same place seen twice.
        std::optional<QPoint> before;
        waitUntil([&] {
            before = corner;
            corner.reset();
            for (const QPoint& c : weston->blankClients(weston->screen()))
                corner = c;
            settle(100);
            return corner && corner == before;
        });
        presenter = WaylandPresenter::forWindow(&window, QRegion(0, 0, Size.width(), Size.height()),
                                                [this](const QRegion&) { ++toolkitRepaints; });
    }
    void figure(const QRect& r, QRgb colour) {
        QPainter(&image).fillRect(r, QColor::fromRgb(colour));
        presenter->present(image, QRegion(r));
    }
    // The window's client area on the output once it shows the image (a
    // compositor under load repaints late), or as it is after 5 s.
    QImage onScreen();
};

int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) | 0xFF000000u) != (b.pixel(x, y) | 0xFF000000u);
    return n;
}

QImage Shown::onScreen() {
    presenter->confirm();
    if (!corner)
        return {};
    QImage seen;
    waitUntil([&] {
        seen = weston->screen().copy(QRect(*corner, Size)).convertToFormat(QImage::Format_RGB32);
        return differing(seen, image) == 0;
    });
    return seen;
}

struct FigureCase {
    const char* name;
    std::vector<QRect> rects;
};
const FigureCase FigureCases[] = {
    {"one_band", {QRect(100, 0, 2, 258)}},
    {"corners", {QRect(0, 0, 5, 5), QRect(328, 253, 5, 5), QRect(0, 253, 5, 5)}},
    {"a_sweep",
     [] {
         std::vector<QRect> v;
         for (int x = 0; x < 333; x += 3)
             v.emplace_back(x, 10, 2, 200);
         return v;
     }()},
    {"overlapping", {QRect(10, 10, 100, 100), QRect(50, 50, 100, 100), QRect(90, 20, 20, 200)}},
};

class Figures : public ::testing::TestWithParam<FigureCase> {};

TEST_P(Figures, LandOnTheOutputExactlyAsTheImageHoldsThem) {
    Shown s;
    ASSERT_NE(s.presenter, nullptr);
    QRgb colour = 0xFF008000;
    for (const QRect& r : GetParam().rects) {
        s.figure(r, colour);
        colour ^= 0x00FF00FF;
    }
    const QImage seen = s.onScreen();
    ASSERT_FALSE(seen.isNull()) << saveForInspection(weston->screen(), "presenter-figures");
    EXPECT_EQ(differing(seen, s.image), 0) << saveForInspection(seen, "presenter-figures");
    EXPECT_FALSE(s.presenter->fellBack());
}

INSTANTIATE_TEST_SUITE_P(Cases, Figures, ::testing::ValuesIn(FigureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With every release held back, buffers are made up to the bound and no
// further; the figure after that waits, and goes once a release comes.
TEST(Buffers, StayWithinTheirBoundWhileTheCompositorHoldsThemAll) {
    Shown s;
    ASSERT_NE(s.presenter, nullptr);
    s.figure(QRect(0, 0, 2, 258), 0xFF008000);
    s.presenter->confirm();
    weston->proxy()->holdReleases(true);
    const std::size_t perBuffer = std::size_t(Size.width()) * Size.height() * 4;
    const int bound = int(WaylandPresenter::MaxBufferBytes / perBuffer);
    std::thread later([] {
        // Time for the loop to reach the bound and wait there: a presenter that
        // waits cannot be asked from another thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        weston->proxy()->holdReleases(false);
    });
    int most = 0;
    for (int i = 0; i < bound + 20; ++i) {
        s.figure(QRect(i % 300, 0, 2, 258), 0xFF000080);
        most = std::max(most, s.presenter->bufferCount());
    }
    later.join();
    EXPECT_GT(weston->proxy()->releasesHeldSoFar(), 0);
    EXPECT_EQ(most, bound);
    EXPECT_LE(s.presenter->bufferBytes(), WaylandPresenter::MaxBufferBytes);
    EXPECT_EQ(differing(s.onScreen(), s.image), 0);
}

// The pool's own account of damage: each buffer misses exactly the figures
// shown in the others since it was last shown.
TEST(Buffers, AReusedBufferGetsExactlyWhatItMissed) {
    wl_display* display = static_cast<wl_display*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
    ASSERT_NE(display, nullptr);
    wl_shm* shm = nullptr;
    static const wl_registry_listener listener = {
        .global =
            [](void* data, wl_registry* r, std::uint32_t name, const char* interface,
               std::uint32_t) {
                if (std::strcmp(interface, wl_shm_interface.name) == 0)
                    *static_cast<wl_shm**>(data) =
                        static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {}};
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &listener, &shm);
    wl_display_roundtrip_queue(display, queue);
    ASSERT_NE(shm, nullptr);
    {
        WaylandBufferPool pool(shm, Size, std::size_t(8) << 20);
        WaylandBufferPool::Buffer* a = pool.makeBuffer();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->missed, QRect(QPoint(0, 0), Size)); // a new surface's first: all of it
        pool.shown(*a, QRect(0, 0, 10, 10));
        EXPECT_TRUE(a->missed.isEmpty());
        WaylandBufferPool::Buffer* b = pool.makeBuffer();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->missed.isEmpty()); // a copy of the newest
        pool.shown(*b, QRect(20, 20, 5, 5));
        pool.shown(*b, QRect(40, 0, 2, 100));
        EXPECT_EQ(a->missed, QRect(20, 0, 22, 100));
        EXPECT_TRUE(b->missed.isEmpty());
        a->busy = false;
        pool.shown(*a, QRect(1, 1, 1, 1));
        EXPECT_EQ(b->missed, QRect(1, 1, 1, 1));
        EXPECT_TRUE(a->missed.isEmpty());
    }
    wl_shm_destroy(shm);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    wl_display_roundtrip_queue(display, queue);
    wl_event_queue_destroy(queue);
}

// Many buffers made while the compositor held them; an idle pause later all
// but one free buffer (and the newest) are gone, and their pages with them.
TEST(Buffers, AnIdlePauseGivesTheirMemoryBack) {
    Shown s;
    ASSERT_NE(s.presenter, nullptr);
    s.figure(QRect(0, 0, 2, 258), 0xFF008000);
    s.presenter->confirm();
    weston->proxy()->holdReleases(true);
    for (int i = 0; i < 40; ++i)
        s.figure(QRect(i * 3, 0, 2, 258), 0xFF000080);
    s.presenter->confirm();
    weston->proxy()->holdReleases(false);
    settle(200);
    const int made = s.presenter->bufferCount();
    const long before = sharedKiB();
    ASSERT_GE(made, 30);
    settle(int(WaylandPresenter::IdleTrim.count()) + 1000);
    EXPECT_LE(s.presenter->bufferCount(), 3);
    const long returnedKiB =
        long(made - s.presenter->bufferCount()) * (long(Size.width()) * Size.height() * 4 / 1024);
    EXPECT_LE(sharedKiB(), before - returnedKiB * 9 / 10) << "before " << before << " KiB";
    // And figures go on as before.
    s.figure(QRect(200, 0, 2, 258), 0xFF800000);
    const QImage seen = s.onScreen();
    EXPECT_EQ(differing(seen, s.image), 0) << saveForInspection(seen, "presenter-after-trim");
}

// No pool can be had: the figure goes through the toolkit's repaint (the
// whole picture once), and so do the figures after it; no wait.
TEST(Buffers, AFailedAllocationFallsBackInsteadOfWaiting) {
    Shown s;
    ASSERT_NE(s.presenter, nullptr);
    failPoolFile = true;
    s.figure(QRect(0, 0, 2, 258), 0xFF008000);
    failPoolFile = false;
    EXPECT_TRUE(s.presenter->fellBack());
    EXPECT_EQ(s.toolkitRepaints, 1);
    s.figure(QRect(10, 0, 2, 258), 0xFF008000);
    EXPECT_EQ(s.toolkitRepaints, 2);
    EXPECT_EQ(s.presenter->bufferCount(), 0);
}

} // namespace
} // namespace lc::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return lc::test::runOnOwnWeston({.pixman = true, .proxy = true, .scale = 1}, lc::test::weston,
                                    [&] {
                                        QGuiApplication app(argc, argv);
                                        return RUN_ALL_TESTS();
                                    });
}
