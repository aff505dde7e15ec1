#pragma once

#include "tests/desktop/support/ProgramProcess.h"

#include <QImage>
#include <QRect>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lc::test {

// sway on its headless backend (pixman), on a socket and runtime folder of
// its own, with two outputs side by side: HEADLESS-1 at scale 1 and
// HEADLESS-2 at scale 2, 1280 x 800 pixels each. sway refuses to run as root:
// then it runs as nobody, in a folder nobody owns, and the test's clients
// connect to its socket by path. Pictures come from grim, keys from wtype
// (one kept running as the seat's keyboard, or the first keys of each are
// lost); sway is ended by its own process id.
class SwayDesktop {
public:
    SwayDesktop();
    ~SwayDesktop();
    SwayDesktop(const SwayDesktop&) = delete;
    SwayDesktop& operator=(const SwayDesktop&) = delete;

    // Empty when it runs; else why not, with sway's log.
    const std::string& failure() const { return failure_; }
    ProgramProcess& compositor() { return *sway_; }

    // The environment of a client of this compositor alone.
    std::map<std::string, std::optional<std::string>> waylandOnly() const;

    // A command to sway (swaymsg's arguments); its answer, or nullopt when it failed.
    std::optional<std::string> command(const std::vector<std::string>& args);
    // What an output shows, in its own pixels.
    QImage screen(const std::string& output);
    // Keys as wtype names them (Tab, space), to the focused window.
    void press(const std::vector<std::string>& keys);

    struct Placed {
        std::string output;
        int scale = 1;
        QRect client; // in the output's pixels
    };
    // Where the window of that title shows its client area, if it is mapped.
    std::optional<Placed> find(const std::string& title);
    // Its client area as its output shows it, at the output's scale.
    QImage client(const Placed& placed);

private:
    std::optional<std::string> run(const std::string& path, const std::vector<std::string>& args);

    std::string failure_, dir_, runtimeDir_, clientDir_, socket_, ipc_;
    std::optional<ProgramProcess> sway_;
    std::optional<ProgramProcess> keyboard_;
};

} // namespace lc::test
