/*
 * Runs weston nested in a private X server and lets tests send it input and read its picture
 * through that server. The constructor brings up the runtime folder, the X server, weston and, if
 * asked for, a proxy in front of its socket, stopping at the first failure and leaving the reason
 * in failure_, which callers test before using the rest. Input and pictures go through the X
 * window that output() looks up afresh on each call, while Wayland clients use the runtime folder
 * and socket_. runOnOwnWeston() wraps such a desktop around a whole run.
 */
#include "WestonDesktop.h"

#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/wayland/WaylandClient.h"
#include "tests/support/Pixels.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace lc::test {

namespace {
using namespace std::chrono_literals;

constexpr const char* Weston = "/usr/bin/weston";
// The output in logical pixels, room for both windows apart at any scale.
constexpr QSize Output(1400, 1000);

// A point outside the image counts as not background. The alpha byte is forced to opaque before
// comparing, so only the colour decides.
bool isBackground(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) | 0xFF000000u) == qrgbOf(Background);
}
} // namespace

WestonDesktop::WestonDesktop(Options options) : options_(options) {
    if (access(Weston, X_OK) != 0) {
        failure_ = std::string("no ") + Weston;
        return;
    }
    char dir[] = "/tmp/linecircle-wayland-XXXXXX";
    if (!mkdtemp(dir)) {
        failure_ = "no runtime directory";
        return;
    }
    runtimeDir_ = dir;
    // At scale 2 the output is 2800 by 2000 device pixels and the X screen 2900x2100x24. The
    // margin leaves room beside weston's window, which click() needs to move the pointer out of
    // it.
    const QSize device = Output * options.scale;
    server_.emplace(std::to_string(device.width() + 100) + "x" +
                    std::to_string(device.height() + 100) + "x24");
    if (!server_->running()) {
        failure_ = "no Xvfb";
        return;
    }
    desktop_.emplace(server_->display());
    const std::string westonSocket = "weston-" + std::to_string(getpid());
    std::vector<std::string> args{"--backend=x11-backend.so",
                                  "--socket=" + westonSocket,
                                  "--width=" + std::to_string(Output.width()),
                                  "--height=" + std::to_string(Output.height()),
                                  "--scale=" + std::to_string(options.scale),
                                  "--idle-time=0",
                                  "--no-config"};
    if (options.pixman)
        args.push_back("--use-pixman");
    weston_.emplace(
        Weston, args,
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", server_->display()},
                                                          {"XDG_RUNTIME_DIR", runtimeDir_},
                                                          {"WAYLAND_DISPLAY", std::nullopt}});
    const std::string socketPath = runtimeDir_ + "/" + westonSocket;
    // Both are needed: the socket for Wayland clients, the X window for input and pictures.
    if (!pollUntil([&] { return access(socketPath.c_str(), F_OK) == 0 && output(); }, 15s)) {
        failure_ = "weston did not start: " + weston_->stderrText();
        return;
    }
    socket_ = westonSocket;
    if (options.proxy) {
        // Replaces weston's own name, so that clients given socket_ connect to the proxy.
        socket_ = "proxy-" + std::to_string(getpid());
        proxy_ = std::make_unique<FrameCallbackProxy>(runtimeDir_ + "/" + socket_, socketPath);
        if (!proxy_->listening())
            failure_ = "the proxy does not listen";
    }
}

// The proxy goes before the compositor it stands in front of, and the folder with their sockets
// last. The path is empty when construction ended before the folder was made.
WestonDesktop::~WestonDesktop() {
    proxy_.reset();
    weston_.reset();
    if (!runtimeDir_.empty())
        std::filesystem::remove_all(runtimeDir_);
}

std::map<std::string, std::optional<std::string>> WestonDesktop::waylandOnly() const {
    return waylandClientEnvironment(runtimeDir_, socket_);
}

std::optional<TopWindow> WestonDesktop::output() {
    for (const TopWindow& w : desktop_->windows())
        if (w.title.rfind("Weston Compositor", 0) == 0)
            return w;
    return std::nullopt;
}

// Gives a null image when weston's window is not found; blankClients() then finds no corners in
// it.
QImage WestonDesktop::screen() {
    const auto w = output();
    return w ? desktop_->grab(w->id) : QImage();
}

// The pointer leaves the compositor's window first: entering it again tells
// the compositor where the pointer is (it follows motion only relatively).
// The X server hands the compositor the leave, the enter and the click in
// the order they were made.
void WestonDesktop::click(QPoint at) {
    const auto w = output();
    if (!w)
        return;
    desktop_->movePointer(w->geometry.bottomRight() + QPoint(20, 20));
    desktop_->movePointer(w->geometry.topLeft() + at);
    desktop_->click(w->id, at);
}

void WestonDesktop::movePointer(QPoint at) {
    if (const auto w = output())
        desktop_->movePointer(w->geometry.topLeft() + at);
}

void WestonDesktop::press(const std::vector<std::string>& keys) {
    desktop_->press(keys);
}

// Finds the top-left corners of client areas, from top to bottom, then left to right. A window
// whose corner or top row is partly covered is not reported. The scan starts at 1 so that each
// candidate has a left and an upper neighbour.
std::vector<QPoint> WestonDesktop::blankClients(const QImage& image) const {
    const int width = ClientWidth * options_.scale, height = ClientHeight * options_.scale;
    std::vector<QPoint> corners;
    for (int y = 1; y + height <= image.height(); ++y)
        for (int x = 1; x + width <= image.width(); ++x) {
            if (!isBackground(image, x, y) || isBackground(image, x - 1, y) ||
                isBackground(image, x, y - 1))
                continue;
            bool edges = true;
            for (int i = 0; i < width && edges; ++i)
                edges = isBackground(image, x + i, y);
            // The left column is followed only down to the button row, where a button may
            // interrupt the background.
            for (int i = 0; i < ButtonRowTop * options_.scale && edges; ++i)
                edges = isBackground(image, x, y + i);
            if (edges)
                corners.emplace_back(x, y);
        }
    return corners;
}

int runOnOwnWeston(WestonDesktop::Options options, WestonDesktop*& desktop,
                   const std::function<int()>& run) {
    WestonDesktop weston(options);
    if (!weston.failure().empty()) {
        std::fprintf(stderr, "no Wayland desktop: %s\n", weston.failure().c_str());
        // "no /usr/bin/weston" begins with "no /" and gives 0, so a machine without weston does
        // not fail the run; "no Xvfb" and the other failures give 1. Rewording those messages can
        // change the exit status.
        return weston.failure().rfind("no /", 0) == 0 ? 0 : 1;
    }
    desktop = &weston;
    // Set in this process before run(), so that a toolkit started there, and child processes, find
    // this compositor. DISPLAY is removed so that they cannot turn to an X server instead.
    setenv("XDG_RUNTIME_DIR", weston.runtimeDir().c_str(), 1);
    setenv("WAYLAND_DISPLAY", weston.socket().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1", 1);
    unsetenv("DISPLAY");
    const int status = run();
    // The desktop dies with this function, so the caller's pointer is valid only during run().
    desktop = nullptr;
    return status;
}

} // namespace lc::test
