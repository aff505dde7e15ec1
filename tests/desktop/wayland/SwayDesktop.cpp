/*
 * Starts a private sway with two headless outputs and lets a test send it commands and keys, find
 * windows and cut their client areas out of a screenshot. The tools run through run(), which gives
 * them the clients' environment and collects what they print; command() adds sway's IPC socket,
 * and find() reads the window tree that command() returns. The constructor must know both sockets
 * before any tool can work, then adds the second output and the lasting keyboard. When it stops
 * early, failure_ says why.
 */
#include "SwayDesktop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace lc::test {

namespace {
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* Sway = "/usr/bin/sway";
constexpr const char* Setpriv = "/usr/bin/setpriv";
constexpr uid_t Nobody = 65534;

// Outputs apart, each with room for both windows; no bar, no borders, no
// X server of its own, so that a client area is the window's whole rectangle.
constexpr const char* Config = "xwayland disable\n"
                               "default_border none\n"
                               "default_floating_border none\n"
                               "output HEADLESS-1 resolution 1280x800 position 0 0 scale 1\n"
                               "output HEADLESS-2 resolution 1280x800 position 1280 0 scale 2\n";

// The first entry of dir whose name passes, as a path; empty if none.
std::string entryOf(const std::string& dir, const std::function<bool(const std::string&)>& pass) {
    // The type check matters as much as the name: libwayland keeps a lock file, such as
    // wayland-1.lock, beside its socket, and that passes the same prefix test. An unreadable
    // folder gives an empty string, as does one with no match.
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, error))
        if (pass(e.path().filename().string()) && e.is_socket(error))
            return e.path().string();
    return "";
}

QRect rectOf(const QJsonObject& o) {
    return QRect(o["x"].toInt(), o["y"].toInt(), o["width"].toInt(), o["height"].toInt());
}

// The node named title in sway's tree, and the output it lies on.
std::optional<std::pair<QJsonObject, QJsonObject>>
nodeOf(const QJsonObject& node, const QString& title, const QJsonObject& output) {
    // The nearest output above a node is handed down the recursion, so a window found at depth
    // comes back with the output it lies on.
    const QJsonObject on = node["type"].toString() == QLatin1String("output") ? node : output;
    // Asking for a pid keeps a workspace or output that happens to bear the title from being taken
    // for the window.
    if (node["name"].toString() == title && node.contains(QLatin1String("pid")))
        return std::make_pair(node, on);
    for (const char* list : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node[QLatin1String(list)].toArray())
            if (auto found = nodeOf(child.toObject(), title, on))
                return found;
    return std::nullopt;
}
} // namespace

SwayDesktop::SwayDesktop() {
    if (access(Sway, X_OK) != 0) {
        failure_ = std::string("no ") + Sway;
        return;
    }
    char dir[] = "/tmp/linecircle-sway-XXXXXX";
    if (!mkdtemp(dir)) {
        failure_ = "no folder for sway";
        return;
    }
    dir_ = dir;
    runtimeDir_ = dir_ + "/sway";
    clientDir_ = dir_ + "/client";
    const bool root = geteuid() == 0;
    chmod(dir_.c_str(), 0755); // nobody reaches its runtime folder and the config
    // Two folders, as the two sides may run as different users: sway's goes to nobody when the
    // test is root, the clients' stays with the test's own user.
    mkdir(runtimeDir_.c_str(), 0700);
    mkdir(clientDir_.c_str(), 0700);
    if (root && chown(runtimeDir_.c_str(), Nobody, Nobody) != 0) {
        failure_ = "cannot give " + runtimeDir_ + " to nobody";
        return;
    }
    const std::string config = dir_ + "/config";
    // The temporary stream closes at the end of this statement, so the config is complete before
    // sway reads it.
    std::ofstream(config) << Config;
    chmod(config.c_str(), 0644);
    const std::map<std::string, std::optional<std::string>> env{{"WLR_BACKENDS", "headless"},
                                                                {"WLR_RENDERER", "pixman"},
                                                                {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                                {"XDG_RUNTIME_DIR", runtimeDir_},
                                                                {"HOME", runtimeDir_},
                                                                {"DISPLAY", std::nullopt},
                                                                {"WAYLAND_DISPLAY", std::nullopt},
                                                                {"SWAYSOCK", std::nullopt}};
    if (root)
        sway_.emplace(Setpriv,
                      std::vector<std::string>{"--reuid=65534", "--regid=65534", "--clear-groups",
                                               Sway, "-c", config},
                      env);
    else
        sway_.emplace(Sway, std::vector<std::string>{"-c", config}, env);
    // Sockets can exist before sway answers on them, so the wait ends only when a command
    // succeeds. It also ends as soon as sway exits, without using up the 15 seconds.
    for (auto until = Clock::now() + 15s; Clock::now() < until && sway_->running();) {
        socket_ =
            entryOf(runtimeDir_, [](const std::string& n) { return n.rfind("wayland-", 0) == 0; });
        ipc_ =
            entryOf(runtimeDir_, [](const std::string& n) { return n.rfind("sway-ipc.", 0) == 0; });
        if (!socket_.empty() && !ipc_.empty() && command({"-t", "get_version"}))
            break;
        std::this_thread::sleep_for(50ms);
    }
    // Ready once both outputs are there and each gives a picture.
    if (socket_.empty() || ipc_.empty() || !command({"create_output"}) ||
        screen("HEADLESS-1").isNull() || screen("HEADLESS-2").size() != QSize(1280, 800)) {
        failure_ = "sway did not start: " + sway_->stderrText();
        return;
    }
    keyboard_.emplace("/usr/bin/wtype", std::vector<std::string>{"-s", "100000000"}, waylandOnly());
}

SwayDesktop::~SwayDesktop() {
    // Clients first, then sway, then the folder that holds its sockets.
    keyboard_.reset();
    sway_.reset();
    if (!dir_.empty())
        fs::remove_all(dir_);
}

std::map<std::string, std::optional<std::string>> SwayDesktop::waylandOnly() const {
    // The socket by its path: the client's runtime folder is one of its own,
    // as the toolkit wants it (owned by the user it runs as).
    return {{"DISPLAY", std::nullopt},
            {"XDG_RUNTIME_DIR", clientDir_},
            {"WAYLAND_DISPLAY", socket_},
            {"SWAYSOCK", ipc_},
            {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "1"},
            {"QT_QPA_PLATFORM", std::nullopt}};
}

// The tool's standard output, if it ran and exited 0.
std::optional<std::string> SwayDesktop::run(const std::string& path,
                                            const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    // execv wants a null-terminated array of writable strings. The pointers lead into argv's own
    // strings, so argv must not change after this; all of it is built before the fork, leaving the
    // child little to do.
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const auto env = waylandOnly();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const auto& [name, value] : env)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        // Only standard output goes into the pipe; the tool's error messages still reach the
        // test's own.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(path.c_str(), pointers.data());
        // Reached only if execv failed. _exit skips the clean-up of the copied test process, and
        // the non-zero status makes the parent return nullopt.
        _exit(127);
    }
    // While the parent held this end open, read would never report the end of the output.
    close(out[1]);
    std::string text;
    char buffer[65536];
    // The pipe is drained before waitpid: a tool with more output than the pipe holds, as a PNG
    // may be, would block on writing and never exit.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    // If fork failed, the loop above met the end at once and this gives nullopt. A tool ended by a
    // signal counts as failed even if it had printed something.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

std::optional<std::string> SwayDesktop::command(const std::vector<std::string>& args) {
    std::vector<std::string> all{"-s", ipc_};
    all.insert(all.end(), args.begin(), args.end());
    return run("/usr/bin/swaymsg", all);
}

QImage SwayDesktop::screen(const std::string& output) {
    // The dash sends the PNG to standard output, so no file is needed. A null image means that
    // grim failed or its data could not be read.
    const auto png = run("/usr/bin/grim", {"-o", output, "-"});
    if (!png)
        return QImage();
    return QImage::fromData(reinterpret_cast<const uchar*>(png->data()), int(png->size()), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

void SwayDesktop::press(const std::vector<std::string>& keys) {
    std::vector<std::string> args;
    // Each -k presses and releases its key before the next, so the list is a sequence, not a
    // chord.
    for (const std::string& k : keys)
        args.insert(args.end(), {"-k", k});
    run("/usr/bin/wtype", args);
}

std::optional<SwayDesktop::Placed> SwayDesktop::find(const std::string& title) {
    const auto tree = command({"-t", "get_tree"});
    if (!tree)
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(*tree)).object();
    const auto found = nodeOf(root, QString::fromStdString(title), QJsonObject());
    // A window on a workspace that is not showing is in the tree but not in any picture, so it
    // counts as not found.
    if (!found || !found->first["visible"].toBool())
        return std::nullopt;
    const auto& [node, output] = *found;
    Placed p;
    p.output = output["name"].toString().toStdString();
    // Outputs have whole scales here.
    p.scale = output["scale"].toInt(1);
    // rect is in layout units across all outputs, while window_rect is relative to rect.
    const QRect window = rectOf(node["rect"].toObject()),
                inner = rectOf(node["window_rect"].toObject());
    const QPoint origin = rectOf(output["rect"].toObject()).topLeft();
    // Taking off the output's origin and multiplying by its scale gives pixels in its picture. On
    // HEADLESS-2, a window at (1380, 50) with its client area at (0, 0) and 300x200 in size
    // becomes (200, 100) and 600x400.
    p.client =
        QRect((window.topLeft() + inner.topLeft() - origin) * p.scale, inner.size() * p.scale);
    return p;
}

QImage SwayDesktop::client(const Placed& placed) {
    // The picture is taken now but the rectangle dates from find(), so a window that has moved
    // since needs a new find() first.
    return screen(placed.output).copy(placed.client);
}

} // namespace lc::test
