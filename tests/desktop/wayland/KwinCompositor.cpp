/*
 * Runs a kwin_wayland of the test's own with a virtual output, and drives it from outside.
 * Pictures and window placement go over the session's D-Bus connection, clicks and keys through a
 * separate probe program. The constructor stops at the first step that fails, so the other calls
 * need one that got to its end. Click positions come in as pixels of the output and become logical
 * coordinates only in click.
 */
#include "KwinCompositor.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace lc::test {

namespace {
using namespace std::chrono_literals;
constexpr const char* Kwin = "/usr/bin/kwin_wayland";

// Everything from fd until it closes, or what came within the bound.
QByteArray readAll(int fd, std::chrono::milliseconds bound) {
    // poll waits in slices of 100 ms, so that the deadline is looked at again even if nothing
    // comes. read gives 0 once every copy of the pipe's write end is closed.
    QByteArray data;
    char buffer[65536];
    for (auto until = std::chrono::steady_clock::now() + bound;
         std::chrono::steady_clock::now() < until;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<qsizetype>(n));
    }
    return data;
}
} // namespace

KwinCompositor::KwinCompositor(Options options) : Compositor(options) {
    if (access(Kwin, X_OK) != 0) {
        failure_ = std::string("no ") + Kwin;
        return;
    }
    if (!makeRuntimeDir("kwin"))
        return;
    // copy_file carries the permission bits over, so the copy can be run, and it fails if the
    // target already exists.
    const std::string copy = runtimeDir_ + "/kwin_wayland";
    std::error_code error;
    std::filesystem::copy_file(Kwin, copy, error);
    if (error) {
        failure_ = "cannot copy kwin_wayland: " + error.message();
        return;
    }
    socket_ = "kwin-" + std::to_string(getpid());
    std::map<std::string, std::optional<std::string>> env = ownSessionEnvironment();
    // The fake-input protocol and the screenshots are for the desktop's own
    // programs; these let a test's client use them.
    env["KWIN_WAYLAND_NO_PERMISSION_CHECKS"] = "1";
    env["KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"] = "1";
    session_.emplace(runtimeDir_,
                     std::vector<std::string>{copy, "--virtual", "--no-lockscreen",
                                              "--no-global-shortcuts", "--socket", socket_,
                                              "--width", "1280", "--height", "800", "--scale",
                                              std::to_string(options.scale)},
                     env);
    if (!waitUntilReady(session_->log()))
        return;
    pid_ = session_->compositorPid();
}

KwinCompositor::~KwinCompositor() {
    session_.reset();
}

QImage KwinCompositor::screen() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    QByteArray data;
    // Read on a thread of its own, so that the pipe drains while the call below waits. A picture
    // of 1280 by 800 at 4 bytes a pixel is 4,096,000 bytes, far more than a pipe buffers by
    // default, and a writer that filled it before replying would block.
    std::thread reader([&] { data = readAll(fds[0], 10s); });
    QDBusMessage reply;
    {
        // The message holds a copy of the pipe's end until it goes: the data
        // ends when kwin's copy and ours are closed.
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                           "org.kde.KWin.ScreenShot2", "CaptureScreen");
        call << QString("Virtual-0") << QVariantMap{{"native-resolution", true}}
             << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        reply = session_->bus().call(call, QDBus::Block, 10000);
    }
    // Our write end must go before the join: while it is open the reader sees no end of data and
    // waits out its whole bound. The read end stays open until the reader is done with it.
    close(fds[1]);
    reader.join();
    close(fds[0]);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().first());
    const int width = results.value("width").toInt(), height = results.value("height").toInt();
    const int stride = results.value("stride").toInt();
    const auto format = static_cast<QImage::Format>(results.value("format").toInt());
    // A picture cut short by the time bound is refused here. The product is computed in qsizetype,
    // as an int could overflow.
    if (width <= 0 || height <= 0 || data.size() < qsizetype(stride) * height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format)
        .convertToFormat(QImage::Format_RGB32);
}

bool KwinCompositor::runScript(const std::string& script) {
    const std::string name = "linecircle-test-" + std::to_string(++scripts_);
    const std::string file = runtimeDir_ + "/" + name + ".js";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before kwin is asked to load it.
    std::ofstream(file) << script;
    QDBusConnection bus = session_->bus();
    QDBusMessage load = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting",
                                                       "org.kde.kwin.Scripting", "loadScript");
    load << QString::fromStdString(file) << QString::fromStdString(name);
    if (bus.call(load, QDBus::Block, 10000).type() != QDBusMessage::ReplyMessage)
        return false;
    // Loaded scripts run when the scripting is started.
    const bool ran = bus.call(QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting",
                                                             "org.kde.kwin.Scripting", "start"),
                              QDBus::Block, 10000)
                         .type() == QDBusMessage::ReplyMessage;
    QDBusMessage unload = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting",
                                                         "org.kde.kwin.Scripting", "unloadScript");
    unload << QString::fromStdString(name);
    bus.call(unload, QDBus::Block, 10000);
    return ran;
}

// kwin cascades the two windows, Form1 over part of Form2.
bool KwinCompositor::placeApart() {
    // Moves the frames and keeps their sizes. Form1 starts at 60 and Form2 at 700, so they are
    // clear of each other while Form1's frame is at most 640 wide. The result says that the script
    // was started, not that the windows were found.
    return runScript(R"(
        workspace.clientList().forEach(function (c) {
            var g = c.frameGeometry;
            if (c.caption == "Form1")
                c.frameGeometry = {x: 60, y: 60, width: g.width, height: g.height};
            if (c.caption == "Form2")
                c.frameGeometry = {x: 700, y: 60, width: g.width, height: g.height};
        });)");
}

bool KwinCompositor::activate(const std::string& /*title*/, QPoint clientCorner) {
    // The window is picked by place alone. The offset is logical and click divides by the scale,
    // so it is multiplied here: at scale 2 a corner of (100, 80) gives (140, 380), which click
    // sends as (70, 190).
    click(clientCorner + QPoint(20, 150) * options_.scale);
    return true;
}

void KwinCompositor::click(QPoint at) {
    // Fake input takes logical coordinates. The pointer is then parked in the
    // output's corner, clear of the windows: the compositor draws it into its
    // picture.
    run(LINECIRCLE_WAYLAND_PROBE, {"click", std::to_string(at.x() / options_.scale),
                                   std::to_string(at.y() / options_.scale), "1275", "795"});
}

void KwinCompositor::press(const std::vector<std::string>& keys) {
    // All the keys go in one run of the probe, in the order given, each as a decimal evdev code.
    std::vector<std::string> args{"keys"};
    for (const std::string& k : keys)
        args.push_back(std::to_string(evdevKeyCode(k)));
    run(LINECIRCLE_WAYLAND_PROBE, args);
}

} // namespace lc::test
