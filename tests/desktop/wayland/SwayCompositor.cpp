/*
 * Runs a private headless sway for the desktop tests and drives it from outside, with swaymsg for
 * commands and window data, grim for pictures and wtype for keys. The constructor writes a config,
 * starts sway, links its Wayland socket into the folder clients use, finds the IPC socket and then
 * starts a lasting keyboard, which needs the first socket to connect and the second to be seen. A
 * missing sway or an unlisted keyboard is told in failure_. Commands go through ipcSocket_ and
 * pictures through runtimeDir_, so the other methods need a set-up that went through.
 */
#include "SwayCompositor.h"

#include "tests/desktop/support/Waiting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace lc::test {

namespace {
using namespace std::chrono_literals;
constexpr const char* Sway = "/usr/bin/sway";
constexpr const char* Nobody = "65534";
} // namespace

SwayCompositor::SwayCompositor(Options options) : Compositor(options) {
    if (access(Sway, X_OK) != 0) {
        failure_ = std::string("no ") + Sway;
        return;
    }
    if (!makeRuntimeDir("sway"))
        return;
    const bool root = geteuid() == 0;
    // Apart from ours, which nobody cannot enter.
    char own[] = "/tmp/linecircle-sway-own-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so own has to be a writable array. The folder
    // it makes is open to its owner only.
    if (!mkdtemp(own)) {
        failure_ = "no runtime folder for sway";
        return;
    }
    swayDir_ = own;
    const std::string config = swayDir_ + "/config";
    {
        // The block closes the stream, so the whole config is on disk before sway starts. The
        // resolution grows with the scale to keep the layout the same size: at scale 2 it is
        // 2560x1600, still 1280x800 in layout units.
        std::ofstream out(config);
        // Both windows as the program asks for them, floating (fixed size),
        // nothing drawn around them; no XWayland.
        out << "xwayland disable\n"
            << "output HEADLESS-1 resolution " << 1280 * options.scale << "x" << 800 * options.scale
            << " position 0 0 scale " << options.scale << "\n"
            << "default_border none\n"
            << "default_floating_border none\n"
            << "focus_on_window_activation focus\n";
    }
    // As root the folder and config belong to root, and sway running as nobody could neither read
    // its config nor make its sockets there.
    if (root &&
        (chown(swayDir_.c_str(), 65534, 65534) != 0 || chown(config.c_str(), 65534, 65534) != 0)) {
        failure_ = "cannot hand sway's runtime folder to nobody";
        return;
    }
    std::vector<std::string> args{"-c", config};
    std::string path = Sway;
    if (root) {
        // The options go in front of those already there, giving setpriv's switches, then sway's
        // path, then -c and the config. setpriv replaces itself with sway, so the process id held
        // in sway_ is sway's own.
        args.insert(args.begin(), {"--reuid=" + std::string(Nobody),
                                   "--regid=" + std::string(Nobody), "--clear-groups", Sway});
        path = "/usr/bin/setpriv";
    }
    sway_.emplace(
        path, args,
        std::map<std::string, std::optional<std::string>>{{"XDG_RUNTIME_DIR", swayDir_},
                                                          {"HOME", swayDir_},
                                                          {"WLR_BACKENDS", "headless"},
                                                          {"WLR_RENDERER", "pixman"},
                                                          {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                          {"WAYLAND_DISPLAY", std::nullopt},
                                                          {"DISPLAY", std::nullopt},
                                                          {"SWAYSOCK", std::nullopt}});
    // sway names its socket wayland-N in its folder; ours links to it.
    socket_ = "wayland-1";
    pollUntil([&] { return std::filesystem::exists(swayDir_ + "/" + socket_); }, 15s);
    std::error_code ignored;
    std::filesystem::create_symlink(swayDir_ + "/" + socket_, runtimeDir_ + "/" + socket_, ignored);
    // The IPC socket's name ends in sway's user and process ids, so it is found by its prefix.
    // swaymsg is told this path on every call.
    for (const auto& entry : std::filesystem::directory_iterator(swayDir_, ignored))
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0)
            ipcSocket_ = entry.path().string();
    if (!waitUntilReady(sway_->stderrText()))
        return;
    // The sleep is in milliseconds, about 27 hours, so this wtype keeps its virtual keyboard on
    // the seat until the destructor ends it.
    keyboard_.emplace("/usr/bin/wtype", std::vector<std::string>{"-s", "100000000"}, waylandOnly());
    // The seat has no keyboard but this one: ready once sway lists it.
    const auto listed = [&] {
        std::string inputs;
        if (swaymsg({"-t", "get_inputs"}, &inputs) != 0)
            return false;
        for (const QJsonValue& input :
             QJsonDocument::fromJson(QByteArray::fromStdString(inputs)).array())
            if (input.toObject().value("type").toString() == QLatin1String("keyboard"))
                return true;
        return false;
    };
    if (!pollUntil(listed, 10s))
        failure_ = "sway lists no keyboard; its log: " + sway_->stderrText();
}

SwayCompositor::~SwayCompositor() {
    // The keyboard is a client of sway and goes first; the folder goes last, once no sway is using
    // it. After a set-up that stopped early the resets find nothing to end.
    keyboard_.reset();
    sway_.reset();
    if (!swayDir_.empty())
        std::filesystem::remove_all(swayDir_);
}

int SwayCompositor::swaymsg(const std::vector<std::string>& args, std::string* output) {
    std::vector<std::string> all{"-s", ipcSocket_};
    all.insert(all.end(), args.begin(), args.end());
    return run("/usr/bin/swaymsg", all, {}, output);
}

QImage SwayCompositor::grab(const std::string& output) {
    const std::string file = runtimeDir_ + "/shot-" + output + ".ppm";
    // A failed grim gives a null image. Otherwise the pixels are loaded into memory before the
    // file is removed, and RGB32 gives callers one format to compare.
    if (run("/usr/bin/grim", {"-t", "ppm", "-o", output, file}) != 0)
        return {};
    QImage image(QString::fromStdString(file));
    std::filesystem::remove(file);
    return image.convertToFormat(QImage::Format_RGB32);
}

namespace {
// Only windows carry a process id in sway's tree; for outputs and workspaces the missing value
// reads as 0 and the name is passed over. Floating windows sit in a list of their own, so both
// lists are walked.
void collectTitles(const QJsonObject& node, std::vector<std::string>& titles) {
    if (node.value("pid").toInt() > 0)
        titles.push_back(node.value("name").toString().toStdString());
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray())
            collectTitles(child.toObject(), titles);
}
} // namespace

std::vector<std::string> SwayCompositor::titles() {
    std::string tree;
    if (swaymsg({"-t", "get_tree"}, &tree) != 0)
        return {};
    std::vector<std::string> out;
    collectTitles(QJsonDocument::fromJson(QByteArray::fromStdString(tree)).object(), out);
    return out;
}

// sway floats both at the same spot, Form2 under Form1.
bool SwayCompositor::placeApart() {
    // Positions are in layout units: 640 lie between the two left edges. If the first move fails
    // the second is not tried.
    return swaymsg({"[title=\"^Form1$\"] move position 60 60"}) == 0 &&
           swaymsg({"[title=\"^Form2$\"] move position 700 60"}) == 0;
}

// Keys sent the moment the focus moves are lost now and then: a pause first,
// since nothing outside the toolkit tells when it has taken the activation in.
bool SwayCompositor::activate(const std::string& title, QPoint) {
    // The title is matched as a pattern; the anchors keep Form1 from also matching Form10.
    const bool focused = swaymsg({"[title=\"^" + title + "$\"] focus"}) == 0;
    std::this_thread::sleep_for(200ms);
    return focused;
}

// Keys go down in the given order and come up in reverse, as a chord is played: for A then B, the
// arguments are -P A -P B -p B -p A.
void SwayCompositor::press(const std::vector<std::string>& keys) {
    std::vector<std::string> args;
    for (const std::string& k : keys)
        args.insert(args.end(), {"-P", k});
    for (auto k = keys.rbegin(); k != keys.rend(); ++k)
        args.insert(args.end(), {"-p", *k});
    run("/usr/bin/wtype", args);
}

// Meant to be called once: the new output is HEADLESS-2 only while HEADLESS-1 is the sole one. It
// starts at x 1280, the first output's right edge at any scale, and at scale 2 covers 640x400
// layout units.
bool SwayCompositor::addSecondOutput() {
    return swaymsg({"create_output"}) == 0 &&
           swaymsg({"output HEADLESS-2 resolution 1280x800 position 1280 0 scale 2"}) == 0;
}

bool SwayCompositor::moveToOutput(const std::string& title, bool second) {
    const std::string output = second ? "HEADLESS-2" : "HEADLESS-1";
    return swaymsg({"[title=\"^" + title + "$\"] move container to output " + output}) == 0;
}

} // namespace lc::test
