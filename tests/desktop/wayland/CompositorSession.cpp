/*
 * Runs a compositor under dbus-run-session, by way of a shell that leaves the bus address and
 * process id in two files in the folder. Both are read on demand and kept once found, so early
 * callers must expect -1 or an unconnected bus.
 */
#include "CompositorSession.h"

#include <QDBusConnection>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

namespace lc::test {

namespace {
using namespace std::chrono_literals;

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}
} // namespace

CompositorSession::CompositorSession(const std::string& folder,
                                     const std::vector<std::string>& command,
                                     const std::map<std::string, std::optional<std::string>>& env)
    : folder_(folder) {
    // The shell writes what the test needs, then becomes the compositor.
    std::string script = "echo \"$DBUS_SESSION_BUS_ADDRESS\" > '" + folder + "/bus'; echo $$ > '" +
                         folder + "/pid'; exec";
    // Single quotes keep each word whole in the shell, so a word must not contain one. exec keeps
    // the process id, so the $$ written before it is the compositor's.
    for (const std::string& word : command)
        script += " '" + word + "'";
    session_.emplace("/usr/bin/dbus-run-session",
                     std::vector<std::string>{"--", "/bin/sh", "-c", script}, env);
}

CompositorSession::~CompositorSession() {
    // While the session runs, its child is ours to end (alive, or not yet reaped).
    const pid_t pid = session_->running() ? compositorPid() : -1;
    if (pid > 0) {
        kill(pid, SIGTERM);
        // dbus-run-session ends when its child does, so waiting for the session also waits for the
        // compositor.
        if (!session_->waitForExit(3s))
            kill(pid, SIGKILL);
    }
    session_.reset();
    QDBusConnection::disconnectFromBus(QString::fromStdString(folder_));
}

pid_t CompositorSession::compositorPid() {
    if (pid_ <= 0) {
        // An empty line means the file is not written yet; pid_ stays -1 and the next call reads
        // again.
        const std::string text = firstLine(folder_ + "/pid");
        if (!text.empty())
            pid_ = static_cast<pid_t>(std::stol(text));
    }
    return pid_;
}

QDBusConnection CompositorSession::bus() {
    if (address_.empty())
        address_ = firstLine(folder_ + "/bus");
    // The folder serves as Qt's name for the connection: later calls share it, and the destructor
    // drops it by that name.
    return QDBusConnection::connectToBus(QString::fromStdString(address_),
                                         QString::fromStdString(folder_));
}

} // namespace lc::test
