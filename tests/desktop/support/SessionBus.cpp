/*
 * Starts a private dbus-daemon on a socket in a temporary folder and runs the accessibility client
 * against it through a shell. The constructor blocks until the socket appears; ready() stays false
 * if the folder or daemon is unusable or five seconds pass without a socket.
 */
#include "SessionBus.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include <unistd.h>

namespace lc::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

SessionBus::SessionBus() {
    if (!dir_.isValid() || access(Daemon, X_OK) != 0)
        return;
    const std::string socket = dir_.filePath(QStringLiteral("bus")).toStdString();
    address_ = "unix:path=" + socket;
    // With --nofork the daemon stays the process that ProgramProcess started, so destroying
    // daemon_ ends it. Being declared after dir_, it goes before its folder is removed.
    daemon_.emplace(Daemon,
                    std::vector<std::string>{"--session", "--nofork", "--address=" + address_},
                    std::map<std::string, std::optional<std::string>>{});
    for (auto until = Clock::now() + 5s; access(socket.c_str(), F_OK) != 0 && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    ready_ = access(socket.c_str(), F_OK) == 0;
}

std::pair<std::string, bool> SessionBus::reader(const std::string& arguments) const {
    std::string command = "DBUS_SESSION_BUS_ADDRESS='";
    command.append(address_).append("' ").append(ATSPI_CLIENT_PATH);
    command.append(" ").append(arguments).append(" 2>&1");
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return {"cannot run " + command, false};
    std::string text;
    std::array<char, 4096> buffer;
    // Reads to the end of the output first, so the client cannot block on a full pipe while
    // pclose() waits for it.
    while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), out))
        text.append(buffer.data(), n);
    return {text, pclose(out) == 0};
}

} // namespace lc::test
