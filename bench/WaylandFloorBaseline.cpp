// The floor under our figures on a Wayland compositor: a bare client that
// paints the same figures into a picture of its own and commits each one at
// once with the buffering the program uses (a buffer the compositor does not
// hold, more made while none is free up to the same memory bound, each given
// the figure and what it missed), flushing each commit; one round trip at the
// end. No program that shows every figure before going on can be faster.
// It shows a second window of the same size, blank, as the program shows
// Form2 beside Form1: the compositor composes as much for either.
// confirmed: besides, a round trip by the program's own rule
// (ConfirmationPolicy: at least every 4 ms or 64 commits), the floor of any
// program that keeps that contract.
// sweep: the 4995 two-pixel lines of the sweep clear; prints its seconds.
// ball: the ball's 2000 circles and its 1000 waits; prints the seconds of the
// whole run and of its waits alone.
// Usage: wayland-floor-baseline sweep|ball [confirmed]
#include "BallWait.h"
#include "desktop/ConfirmationPolicy.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Width = 333, Height = 258;
constexpr std::size_t MaxBufferBytes = std::size_t(48) << 20; // as the program's presenter
constexpr std::uint32_t Background = 0xFFF0F0F0, Green = 0xFF008000;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x1, y1 past the end
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Rect united(const Rect& o) const {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* data = nullptr;
    bool busy = false;
    std::uint64_t shows = 0;
};

struct Client {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    bool configured = false;
    std::vector<std::uint32_t> picture =
        std::vector<std::uint32_t>(std::size_t(Width) * Height, Background);
    std::vector<std::unique_ptr<Buffer>> buffers;
    Buffer* newest = nullptr;
    std::vector<Rect> history = std::vector<Rect>(512);
    std::uint64_t figures = 0;
    bool confirmed = false;
    lc::ConfirmationPolicy policy;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    auto* c = static_cast<Client*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        c->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        c->shell =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

void ping(void*, xdg_wm_base* shell, std::uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener shellListener = {ping};

void configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<Client*>(data)->configured = true;
}
const xdg_surface_listener surfaceListener = {configure};

void topConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void topClose(void*, xdg_toplevel*) {}
// Bound at version 1: the later events never come.
const xdg_toplevel_listener toplevelListener = {.configure = topConfigure,
                                                .close = topClose,
                                                .configure_bounds = nullptr,
                                                .wm_capabilities = nullptr};

void released(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener bufferListener = {released};

Buffer* makeBuffer(Client& c) {
    const std::size_t bytes = std::size_t(Width) * Height * 4;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(bytes)) < 0)
        std::exit(1);
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        std::exit(1);
    wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, int(bytes));
    auto b = std::make_unique<Buffer>();
    b->buffer =
        wl_shm_pool_create_buffer(pool, 0, Width, Height, Width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    b->data = static_cast<std::uint32_t*>(data);
    wl_buffer_add_listener(b->buffer, &bufferListener, b.get());
    if (c.newest) {
        std::memcpy(b->data, c.newest->data, bytes);
        b->shows = c.newest->shows;
    } else {
        std::memcpy(b->data, c.picture.data(), bytes);
        b->shows = c.figures;
    }
    c.buffers.push_back(std::move(b));
    return c.buffers.back().get();
}

void companionConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    *static_cast<bool*>(data) = true;
}
const xdg_surface_listener companionListener = {companionConfigure};

// The second window: one buffer of background, committed once.
void showCompanion(Client& c) {
    static bool configured = false;
    wl_surface* surface = wl_compositor_create_surface(c.compositor);
    xdg_surface* xs = xdg_wm_base_get_xdg_surface(c.shell, surface);
    xdg_surface_add_listener(xs, &companionListener, &configured);
    xdg_toplevel* top = xdg_surface_get_toplevel(xs);
    xdg_toplevel_add_listener(top, &toplevelListener, &c);
    xdg_toplevel_set_title(top, "wayland-floor-baseline 2");
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(c.display) >= 0) {
    }
    const std::size_t bytes = std::size_t(Width) * Height * 4;
    const int fd = memfd_create("floor-companion", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(bytes)) < 0)
        std::exit(1);
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        std::exit(1);
    std::fill_n(static_cast<std::uint32_t*>(data), std::size_t(Width) * Height, Background);
    wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, int(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, Width, Height, Width * 4, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, Width, Height);
    wl_surface_commit(surface);
}

Buffer* freeBuffer(Client& c) {
    for (;;) {
        wl_display_dispatch_pending(c.display);
        for (const auto& b : c.buffers)
            if (!b->busy)
                return b.get();
        const std::size_t bytes = std::size_t(Width) * Height * 4;
        if (c.buffers.size() < 2 || (c.buffers.size() + 1) * bytes <= MaxBufferBytes)
            return makeBuffer(c);
        if (wl_display_dispatch(c.display) < 0)
            std::exit(1);
    }
}

// One figure: painted into the picture already; rect is what it touched.
void commit(Client& c, Rect figure) {
    figure.x0 = std::max(figure.x0, 0);
    figure.y0 = std::max(figure.y0, 0);
    figure.x1 = std::min(figure.x1, Width);
    figure.y1 = std::min(figure.y1, Height);
    Buffer* b = freeBuffer(c);
    Rect copy = figure;
    for (std::uint64_t n = b->shows + 1; n <= c.figures; ++n)
        copy = copy.united(c.history[n % c.history.size()]);
    for (int y = copy.y0; y < copy.y1; ++y) {
        const std::size_t at = std::size_t(y) * Width + std::size_t(copy.x0);
        std::memcpy(b->data + at, c.picture.data() + at, std::size_t(copy.x1 - copy.x0) * 4);
    }
    ++c.figures;
    c.history[c.figures % c.history.size()] = figure;
    b->shows = c.figures;
    b->busy = true;
    c.newest = b;
    wl_surface_attach(c.surface, b->buffer, 0, 0);
    wl_surface_damage_buffer(c.surface, copy.x0, copy.y0, copy.x1 - copy.x0, copy.y1 - copy.y0);
    wl_surface_commit(c.surface);
    wl_display_flush(c.display);
    if (c.confirmed && c.policy.sent(Clock::now())) {
        if (wl_display_roundtrip(c.display) < 0)
            std::exit(1);
        c.policy.confirmed(Clock::now());
    }
}

// A ring of radius 10 and width 2 about (cx, cy), as the ball's circle.
Rect circle(Client& c, double cx, double cy, std::uint32_t colour) {
    const Rect r{int(cx) - 12, int(cy) - 12, int(cx) + 13, int(cy) + 13};
    for (int y = std::max(r.y0, 0); y < std::min(r.y1, Height); ++y)
        for (int x = std::max(r.x0, 0); x < std::min(r.x1, Width); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
            if (d2 >= 9 * 9 && d2 <= 11 * 11)
                c.picture[std::size_t(y) * Width + std::size_t(x)] = colour;
        }
    return r;
}

void ball(Client& c) {
    Clock::duration waits{};
    const auto t0 = Clock::now();
    for (int pass = 0; pass < 2; ++pass)
        for (int sweep = 0; sweep < 2; ++sweep)
            for (int i = 1; i <= 250; ++i) {
                const double x = (sweep == 0 ? i * 20 : 5000 - i * 20) / 15.0;
                commit(c, circle(c, x, 129, Green));
                const auto w0 = Clock::now();
                bench::BallWait(500000);
                waits += Clock::now() - w0;
                commit(c, circle(c, x, 129, Background));
            }
    wl_display_roundtrip(c.display);
    std::printf("%.6f %.6f\n", seconds(Clock::now() - t0), seconds(waits));
}

void sweep(Client& c) {
    const auto t0 = Clock::now();
    for (int i = 1; i <= 4995; ++i) {
        const int x = (i * 2 + 15) / 30; // i / 15 rounded
        const Rect r{x - 1, 0, x + 1, Height};
        for (int y = 0; y < Height; ++y)
            for (int px = std::max(r.x0, 0); px < r.x1; ++px)
                c.picture[std::size_t(y) * Width + std::size_t(px)] = Background;
        commit(c, r);
    }
    wl_display_roundtrip(c.display);
    std::printf("%.6f\n", seconds(Clock::now() - t0));
}
} // namespace

int main(int argc, char** argv) {
    const bool isBall = argc > 1 && std::strcmp(argv[1], "ball") == 0;
    if (!isBall && !(argc > 1 && std::strcmp(argv[1], "sweep") == 0)) {
        std::fprintf(stderr, "usage: wayland-floor-baseline sweep|ball [confirmed]\n");
        return 2;
    }
    Client c;
    c.confirmed = argc > 2 && std::strcmp(argv[2], "confirmed") == 0;
    c.display = wl_display_connect(nullptr);
    if (!c.display) {
        std::fprintf(stderr, "wayland-floor-baseline: no compositor\n");
        return 2;
    }
    wl_registry* registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(registry, &registryListener, &c);
    wl_display_roundtrip(c.display);
    if (!c.compositor || !c.shm || !c.shell) {
        std::fprintf(stderr, "wayland-floor-baseline: the compositor lacks a global\n");
        return 2;
    }
    xdg_wm_base_add_listener(c.shell, &shellListener, &c);
    c.surface = wl_compositor_create_surface(c.compositor);
    xdg_surface* xs = xdg_wm_base_get_xdg_surface(c.shell, c.surface);
    xdg_surface_add_listener(xs, &surfaceListener, &c);
    xdg_toplevel* top = xdg_surface_get_toplevel(xs);
    xdg_toplevel_add_listener(top, &toplevelListener, &c);
    xdg_toplevel_set_title(top, "wayland-floor-baseline");
    wl_surface_commit(c.surface);
    while (!c.configured && wl_display_dispatch(c.display) >= 0) {
    }
    // Shown, then settled, as the program's window is before it is timed.
    commit(c, {0, 0, Width, Height});
    showCompanion(c);
    wl_display_roundtrip(c.display);
    usleep(200000);
    wl_display_roundtrip(c.display);
    if (isBall)
        ball(c);
    else
        sweep(c);
    wl_display_disconnect(c.display);
    return 0;
}
