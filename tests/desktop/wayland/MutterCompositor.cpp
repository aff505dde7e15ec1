/*
 * Runs a headless mutter and types into it over D-Bus. The constructor goes step by step,
 * returning at the first that fails: binary, runtime directory, compositor process, readiness,
 * then a remote-desktop session. That last step stores the session's object path in
 * remoteSession_, which press() addresses for each key, and it uses press() itself to find out
 * when keys begin to arrive.
 */
#include "MutterCompositor.h"

#include "tests/desktop/support/Waiting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <chrono>
#include <map>
#include <thread>
#include <unistd.h>

namespace lc::test {

namespace {
using namespace std::chrono_literals;
constexpr const char* Mutter = "/usr/bin/mutter";
// Serves as both bus name and interface; the session's own interface is this plus ".Session".
constexpr const char* RemoteDesktop = "org.gnome.Mutter.RemoteDesktop";

} // namespace

MutterCompositor::MutterCompositor(Options options) : Compositor(options) {
    if (access(Mutter, X_OK) != 0) {
        failure_ = std::string("no ") + Mutter;
        return;
    }
    if (!makeRuntimeDir("mutter"))
        return;
    // The process id keeps test processes running side by side apart: process 4211 gets
    // mutter-4211.
    socket_ = "mutter-" + std::to_string(getpid());
    session_.emplace(runtimeDir_,
                     std::vector<std::string>{Mutter, "--headless", "--virtual-monitor", "1280x800",
                                              "--wayland", "--no-x11",
                                              "--wayland-display=" + socket_},
                     ownSessionEnvironment());
    if (!waitUntilReady(session_->log()))
        return;
    // Stays -1 when construction returned earlier.
    pid_ = session_->compositorPid();
    if (!startRemoteDesktop())
        failure_ = "mutter's remote desktop did not start; its log: " + session_->log();
}

MutterCompositor::~MutterCompositor() {
    session_.reset();
}

bool MutterCompositor::startRemoteDesktop() {
    QDBusConnection bus = session_->bus();
    const QDBusReply<QDBusObjectPath> path =
        bus.call(QDBusMessage::createMethodCall(RemoteDesktop, "/org/gnome/Mutter/RemoteDesktop",
                                                RemoteDesktop, "CreateSession"),
                 QDBus::Block, 10000);
    // Covers an error reply, a timeout and a reply of another type.
    if (!path.isValid())
        return false;
    remoteSession_ = path.value().path().toStdString();
    const QDBusMessage started = bus.call(
        QDBusMessage::createMethodCall(RemoteDesktop, QString::fromStdString(remoteSession_),
                                       QString(RemoteDesktop) + ".Session", "Start"),
        QDBus::Block, 10000);
    if (started.type() != QDBusMessage::ReplyMessage)
        return false;
    // The session's first keys are lost until its keyboard is set up: Shift
    // again and again until one reaches a client of ours, which mutter
    // focuses as the last one mapped.
    ProgramProcess probe(LINECIRCLE_WAYLAND_PROBE, {"key", "keys"}, probeEnvironment());
    // The result is not needed: a probe still running after the 20 s, and for the second allowed
    // below, leaves end empty and the function returns false.
    pollUntil(
        [&] {
            press({"Shift_L"});
            return !probe.running();
        },
        20s, 100ms);
    const auto end = probe.waitForExit(1s);
    return end && end->exited && end->status == 0;
}

// No means to choose a window: the last mapped one has the focus.
bool MutterCompositor::activate(const std::string& /*title*/, QPoint) {
    return false;
}

// The keys form one chord, not a sequence: {"Control_L", "c"} goes Control down, c down, c up,
// Control up. remoteSession_ must be set by then.
void MutterCompositor::press(const std::vector<std::string>& keys) {
    QDBusConnection bus = session_->bus();
    auto send = [&](unsigned code, bool pressed) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            RemoteDesktop, QString::fromStdString(remoteSession_),
            QString(RemoteDesktop) + ".Session", "NotifyKeyboardKeycode");
        // QtDBus derives the signature from the C++ types, here "ub"; a signed code would be sent
        // as "i".
        m << code << pressed;
        bus.call(m, QDBus::Block, 10000);
    };
    // Paced as a typist's keys: mutter loses some sent back to back.
    for (const std::string& k : keys) {
        send(evdevKeyCode(k), true);
        std::this_thread::sleep_for(30ms);
    }
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        send(evdevKeyCode(*k), false);
        std::this_thread::sleep_for(30ms);
    }
}

} // namespace lc::test
