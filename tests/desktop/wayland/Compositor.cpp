/*
 * Holds what the compositors have in common: choosing the class for a kind, the private runtime
 * folder, the environments of clients and helpers, and the wait until a client is shown. The
 * protected methods are building blocks for the derived classes, which leave the reason in
 * failure_ when a start fails. waitUntilReady() relies on runtimeDir_ and socket_, and runs the
 * probe through run(), which adds the client environment itself. blankClientsOn() then finds
 * windows on a picture by colour alone.
 */
#include "Compositor.h"

#include "KwinCompositor.h"
#include "MutterCompositor.h"
#include "SwayCompositor.h"
#include "WestonCompositor.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/Waiting.h"
#include "tests/desktop/wayland/WaylandClient.h"
#include "tests/support/Pixels.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace lc::test {

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Pixels outside the image count as not background, so a window flush with the picture's edge
// still has a border there. The alpha bits are forced on before comparing: 0x00123456 is taken as
// 0xFF123456.
bool isBackground(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) | 0xFF000000u) == qrgbOf(Background);
}
} // namespace

// A returned object need not be a running compositor: callers check failure() first.
std::unique_ptr<Compositor> Compositor::start(Kind kind, Options options) {
    switch (kind) {
    case Kind::Weston:
        return std::make_unique<WestonCompositor>(options);
    case Kind::Sway:
        return std::make_unique<SwayCompositor>(options);
    case Kind::Mutter:
        return std::make_unique<MutterCompositor>(options);
    case Kind::Kwin:
        return std::make_unique<KwinCompositor>(options);
    }
    return nullptr;
}

const char* Compositor::nameOf(Kind kind) {
    switch (kind) {
    case Kind::Weston:
        return "weston";
    case Kind::Sway:
        return "sway";
    case Kind::Mutter:
        return "mutter";
    case Kind::Kwin:
        return "kwin";
    }
    return "";
}

Compositor::Compositor(Options options) : options_(options) {}

// Runs after the derived class's destructor and members, so a process held there is gone before
// its folder is deleted. An empty runtimeDir_ means no folder was made.
Compositor::~Compositor() {
    if (!runtimeDir_.empty())
        std::filesystem::remove_all(runtimeDir_);
}

bool Compositor::makeRuntimeDir(const char* name) {
    std::string pattern = std::string("/tmp/linecircle-") + name + "-XXXXXX";
    // mkdtemp() writes the real name over the X's, so pattern holds the folder's path afterwards.
    if (!mkdtemp(pattern.data())) {
        failure_ = "no runtime folder";
        return false;
    }
    runtimeDir_ = pattern;
    return true;
}

std::map<std::string, std::optional<std::string>> Compositor::ownSessionEnvironment() const {
    return {{"XDG_RUNTIME_DIR", runtimeDir_},
            {"HOME", runtimeDir_},
            {"XDG_CONFIG_HOME", runtimeDir_ + "/config"},
            {"XDG_DATA_HOME", runtimeDir_ + "/data"},
            {"XDG_CACHE_HOME", runtimeDir_ + "/cache"},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"DISPLAY", std::nullopt},
            {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};
}

std::map<std::string, std::optional<std::string>> Compositor::waylandOnly() const {
    return waylandClientEnvironment(runtimeDir_, socket_);
}

std::map<std::string, std::optional<std::string>> Compositor::probeEnvironment() const {
    auto env = waylandOnly();
    // The probe makes its few protocol objects once and ends at once, leaving
    // them to go with the process: under the sanitizers no leak worth a failure.
    if (const char* asan = getenv("ASAN_OPTIONS"))
        env["ASAN_OPTIONS"] = std::string(asan) + ":detect_leaks=0";
    return env;
}

int Compositor::run(const std::string& path, const std::vector<std::string>& args,
                    const std::map<std::string, std::optional<std::string>>& env,
                    std::string* output) {
    QProcess process;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    // The environment is built in layers: the test's own, then the client's, then env, so env wins
    // over both. A variable mapped to nullopt is removed, not set to empty.
    for (const auto& [name, value] :
         path == LINECIRCLE_WAYLAND_PROBE ? probeEnvironment() : waylandOnly())
        if (value)
            all.insert(QString::fromStdString(name), QString::fromStdString(*value));
        else
            all.remove(QString::fromStdString(name));
    for (const auto& [name, value] : env)
        if (value)
            all.insert(QString::fromStdString(name), QString::fromStdString(*value));
        else
            all.remove(QString::fromStdString(name));
    process.setProcessEnvironment(all);
    QStringList arguments;
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);
    process.start(QString::fromStdString(path), arguments);
    // Also false when the helper could not be started, so that too gives -1.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(3000);
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput().toStdString();
    // A crash gives -1, so that its code is not taken for an exit status.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool Compositor::waitUntilReady(const std::string& log) {
    // An absolute socket_ is used as it is; a plain name lies in the runtime folder: "wayland-1"
    // in "/tmp/a" gives "/tmp/a/wayland-1".
    const std::string socketPath =
        socket_.rfind('/', 0) == 0 ? socket_ : runtimeDir_ + "/" + socket_;
    const auto until = Clock::now() + 60s;
    // Computed anew at each use, so both waits share the 60 seconds: a socket that appears after
    // 10 leaves about 50 for the probe. The second call happens only once the first wait has
    // succeeded.
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    };
    // Shown: the compositor sent our toplevel's first frame callback.
    if (pollUntil([&] { return access(socketPath.c_str(), F_OK) == 0; }, left()) &&
        pollUntil(
            [&] {
                return run(LINECIRCLE_WAYLAND_PROBE, {"show", "probe"}) == 0;
            },
            left(), 200ms))
        return true;
    failure_ = "the compositor did not show a client within 60 s; its log: " + log;
    return false;
}

// These are kernel input codes, not X keycodes, which are 8 higher: Tab is 15 here and 23 in X.
unsigned Compositor::evdevKeyCode(const std::string& name) {
    static const std::map<std::string, unsigned> codes{
        {"Tab", 15}, {"space", 57}, {"Return", 28}, {"Shift_L", 42}};
    const auto found = codes.find(name);
    return found == codes.end() ? 0 : found->second;
}

// Tries each position where a whole client area fits, row by row, so corners come topmost first,
// then leftmost. A null image has no such position and gives an empty list.
std::vector<QPoint> blankClientsOn(const QImage& image, int scale) {
    const int width = ClientWidth * scale, height = ClientHeight * scale;
    std::vector<QPoint> corners;
    for (int y = 0; y + height <= image.height(); ++y)
        for (int x = 0; x + width <= image.width(); ++x) {
            // Five pixels rule out most positions before the longer scans. The corner must be
            // background, with something else just left of it and above it, so a point inside a
            // window fails. The pixels one width to the right and one height below must differ
            // too, which fixes the size: at width 333 and x = 10, columns 9 and 343 are not
            // background.
            if (!isBackground(image, x, y) || isBackground(image, x - 1, y) ||
                isBackground(image, x, y - 1) || isBackground(image, x + width, y) ||
                isBackground(image, x, y + height))
                continue;
            bool edges = true;
            for (int i = 0; i < width && edges; ++i)
                edges = isBackground(image, x + i, y);
            // The left column is scanned only down to ButtonRowTop, so what touches the edge
            // further down does not rule a window out.
            for (int i = 0; i < ButtonRowTop * scale && edges; ++i)
                edges = isBackground(image, x, y + i);
            if (edges)
                corners.emplace_back(x, y);
        }
    return corners;
}

} // namespace lc::test
