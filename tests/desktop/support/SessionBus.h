#pragma once

#include "tests/desktop/support/ProgramProcess.h"

#include <QTemporaryDir>

#include <optional>
#include <string>
#include <utility>

namespace lc::test {

// A D-Bus session bus of the test's own, for the program and a screen reader:
// the accessibility bus and its registry start on it on demand, and end with it.
class SessionBus {
public:
    static constexpr const char* Daemon = "/usr/bin/dbus-daemon";

    SessionBus();
    bool ready() const { return ready_; }
    const std::string& address() const { return address_; }

    // tests/desktop/support/atspi-client.py run on this bus with the given
    // arguments: what it printed (stdout and stderr), and whether it succeeded.
    std::pair<std::string, bool> reader(const std::string& arguments) const;

private:
    QTemporaryDir dir_;
    std::string address_;
    std::optional<ProgramProcess> daemon_;
    bool ready_ = false;
};

} // namespace lc::test
