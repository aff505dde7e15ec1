// The floor under our figures on a Wayland compositor: the fastest bare
// client that keeps the program's contract. It paints the same figures into a
// picture of its own and commits each one at once into a buffer the
// compositor does not hold, flushed before the figure's call returns; a round
// trip confirms them at least every 4 ms or 64 figures and at the end
// (ConfirmationPolicy). Its buffers share one memory file and one wl_shm_pool
// (made at a bound by bytes, its pages made as buffers are written); releases are read (without
// waiting) only when no free buffer is known; each buffer gets the figure and the figures it
// missed, and the damage is the figure alone. No program that keeps that contract can be faster on
// the same compositor. It shows a second window of the same size, blank, as the program shows Form2
// beside Form1: the compositor composes as much for either. sweep: the 4995 two-pixel lines of the
// sweep clear; prints its seconds. ball: the ball's 2000 circles and its 1000 waits; prints the
// seconds of the whole run and of its waits alone. scale N: the compositor's output scale (buffers
// N times the window's size, figures N times as wide), as the program draws at that scale.
// unconfirmed: a round trip at the end only, to show what the rule costs.
// Usage: wayland-floor-baseline sweep|ball [scale N] [unconfirmed]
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
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int LogicalWidth = 333, LogicalHeight = 258;
// The bound by bytes of one window's buffers, as the program's presenter.
constexpr std::size_t MaxBufferBytes = std::size_t(24) << 20;
constexpr std::uint32_t Background = 0xFFF0F0F0, Green = 0xFF008000;
int Scale = 1, Width = LogicalWidth, Height = LogicalHeight;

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
    std::size_t offset = 0; // in the pool
    bool busy = false;
    Rect missed; // figures committed in other buffers since this one was last
};

struct Client {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    wl_surface* surface = nullptr;
    bool configured = false;
    std::vector<std::uint32_t> picture;
    int poolFd = -1;
    wl_shm_pool* pool = nullptr;
    std::uint8_t* poolData = nullptr;
    std::size_t poolBytes = 0; // the file's, made at the bound
    std::vector<std::unique_ptr<Buffer>> buffers;
    Buffer* newest = nullptr;
    bool confirmed = true;
    lc::ConfirmationPolicy policy;
};

std::size_t bufferBytes() {
    return std::size_t(Width) * std::size_t(Height) * 4;
}
std::uint32_t* pixels(Client& c, const Buffer& b) {
    return reinterpret_cast<std::uint32_t*>(c.poolData + b.offset);
}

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

// The most buffers the bound allows (never fewer than two).
std::size_t maxBuffers() {
    return std::max<std::size_t>(2, MaxBufferBytes / bufferBytes());
}

// One more buffer in the pool, which is made at the bound's size (its pages
// only as they are written) and never resized: a resize may move the
// compositor's mapping while it still reads a buffer. A new buffer starts as
// a copy of the newest one (or of the picture), so it misses nothing.
Buffer* makeBuffer(Client& c) {
    const std::size_t bytes = bufferBytes();
    if (!c.pool) {
        c.poolBytes = maxBuffers() * bytes;
        c.poolFd = memfd_create("floor", MFD_CLOEXEC);
        if (c.poolFd < 0 || ftruncate(c.poolFd, off_t(c.poolBytes)) < 0)
            std::exit(1);
        void* data = mmap(nullptr, c.poolBytes, PROT_READ | PROT_WRITE, MAP_SHARED, c.poolFd, 0);
        if (data == MAP_FAILED)
            std::exit(1);
        c.poolData = static_cast<std::uint8_t*>(data);
        c.pool = wl_shm_create_pool(c.shm, c.poolFd, int(c.poolBytes));
    }
    auto b = std::make_unique<Buffer>();
    b->offset = c.buffers.size() * bytes;
    b->buffer = wl_shm_pool_create_buffer(c.pool, int(b->offset), Width, Height, Width * 4,
                                          WL_SHM_FORMAT_ARGB8888);
    wl_buffer_add_listener(b->buffer, &bufferListener, b.get());
    std::memcpy(pixels(c, *b), c.newest ? pixels(c, *c.newest) : c.picture.data(), bytes);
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
    wl_surface_set_buffer_scale(surface, Scale);
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(c.display) >= 0) {
    }
    const std::size_t bytes = bufferBytes();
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

Buffer* findFree(Client& c) {
    for (const auto& b : c.buffers)
        if (!b->busy)
            return b.get();
    return nullptr;
}

// Reads what the compositor has sent without waiting.
void readArrived(Client& c) {
    while (wl_display_prepare_read(c.display) != 0)
        wl_display_dispatch_pending(c.display);
    pollfd p{wl_display_get_fd(c.display), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
        wl_display_read_events(c.display);
    else
        wl_display_cancel_read(c.display);
    wl_display_dispatch_pending(c.display);
}

// A buffer the compositor does not hold: one known free, else one whose
// release has arrived, else a new one within the bound, else the next release.
Buffer* freeBuffer(Client& c) {
    if (Buffer* b = findFree(c))
        return b;
    readArrived(c);
    if (Buffer* b = findFree(c))
        return b;
    if (c.buffers.size() < maxBuffers())
        return makeBuffer(c);
    for (;;) {
        if (wl_display_dispatch(c.display) < 0)
            std::exit(1);
        if (Buffer* b = findFree(c))
            return b;
    }
}

// One figure: painted into the picture already; rect is what it touched.
void commit(Client& c, Rect figure) {
    figure.x0 = std::max(figure.x0, 0);
    figure.y0 = std::max(figure.y0, 0);
    figure.x1 = std::min(figure.x1, Width);
    figure.y1 = std::min(figure.y1, Height);
    Buffer* b = freeBuffer(c);
    const Rect copy = figure.united(b->missed);
    std::uint32_t* to = pixels(c, *b);
    for (int y = copy.y0; y < copy.y1; ++y) {
        const std::size_t at = std::size_t(y) * Width + std::size_t(copy.x0);
        std::memcpy(to + at, c.picture.data() + at, std::size_t(copy.x1 - copy.x0) * 4);
    }
    for (const auto& other : c.buffers)
        other->missed = other->missed.united(figure);
    b->missed = Rect{};
    b->busy = true;
    c.newest = b;
    wl_surface_attach(c.surface, b->buffer, 0, 0);
    wl_surface_damage_buffer(c.surface, figure.x0, figure.y0, figure.x1 - figure.x0,
                             figure.y1 - figure.y0);
    wl_surface_commit(c.surface);
    wl_display_flush(c.display);
    if (c.confirmed && c.policy.sent(Clock::now())) {
        if (wl_display_roundtrip(c.display) < 0)
            std::exit(1);
        c.policy.confirmed(Clock::now());
    }
}

// A ring of radius 10 and width 2 (logical pixels) about (cx, cy), as the
// ball's circle.
Rect circle(Client& c, double cx, double cy, std::uint32_t colour) {
    const int s = Scale;
    cx *= s;
    cy *= s;
    const Rect r{int(cx) - 12 * s, int(cy) - 12 * s, int(cx) + 13 * s, int(cy) + 13 * s};
    const double inner = 9.0 * s, outer = 11.0 * s;
    for (int y = std::max(r.y0, 0); y < std::min(r.y1, Height); ++y)
        for (int x = std::max(r.x0, 0); x < std::min(r.x1, Width); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
            if (d2 >= inner * inner && d2 <= outer * outer)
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
        const Rect r{(x - 1) * Scale, 0, (x + 1) * Scale, Height};
        for (int y = 0; y < Height; ++y)
            for (int px = std::max(r.x0, 0); px < std::min(r.x1, Width); ++px)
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
        std::fprintf(stderr, "usage: wayland-floor-baseline sweep|ball [scale N] [unconfirmed]\n");
        return 2;
    }
    Client c;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "unconfirmed") == 0)
            c.confirmed = false;
        else if (std::strcmp(argv[i], "scale") == 0 && i + 1 < argc)
            Scale = std::clamp(std::atoi(argv[++i]), 1, 8);
    }
    Width = LogicalWidth * Scale;
    Height = LogicalHeight * Scale;
    c.picture.assign(std::size_t(Width) * Height, Background);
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
    wl_surface_set_buffer_scale(c.surface, Scale);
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
