#pragma once

#include "tests/desktop/support/ProgramProcess.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class QDBusConnection;

namespace lc::test {

// A compositor run as a desktop session runs it, inside dbus-run-session, so
// that it has a session bus of its own; the bus's address and the
// compositor's own process id are written where the test reads them.
class CompositorSession {
public:
    CompositorSession(const std::string& folder, const std::vector<std::string>& command,
                      const std::map<std::string, std::optional<std::string>>& env);
    ~CompositorSession();
    CompositorSession(const CompositorSession&) = delete;
    CompositorSession& operator=(const CompositorSession&) = delete;

    // Once the compositor runs; -1 until then.
    pid_t compositorPid();
    // Our connection to the session's bus; not connected until it is up.
    QDBusConnection bus();
    std::string log() const { return session_->stderrText(); }

private:
    std::string folder_, address_;
    pid_t pid_ = -1;
    std::optional<ProgramProcess> session_;
};

} // namespace lc::test
