#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lc::test {

// How a process ended.
struct ProcessEnd {
    bool exited = false; // by exit(); else killed by `signal`
    int status = 0;
    int signal = 0;
};

// A program started as a user would start it, with its stderr kept for the
// test to read. Killed when this object goes, if it still runs.
class ProgramProcess {
public:
    // env: variables to set; a variable mapped to nullopt is removed.
    ProgramProcess(const std::string& path, const std::vector<std::string>& args,
                   const std::map<std::string, std::optional<std::string>>& env);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    std::optional<ProcessEnd> waitForExit(std::chrono::milliseconds bound);
    // Processor time used so far, in clock ticks.
    long cpuTicks() const;
    // Waits until the program uses no processor time for a while (or has ended).
    bool waitUntilQuiet(std::chrono::milliseconds bound);
    // Waits until the program has used `ticks` clock ticks of processor time
    // more than when called: busy with a routine (the ball's counting waits),
    // not just a repaint. False if the bound passes first or it ends.
    bool waitUntilBusy(std::chrono::milliseconds bound, long ticks = 5);
    std::string stderrText() const;

private:
    pid_t pid_ = -1;
    std::optional<ProcessEnd> end_;
    std::string stderrPath_;
};

} // namespace lc::test
