#pragma once

#include "tests/desktop/support/ProgramProcess.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lc::test {

// A Wayland compositor of the test's own, started the way a user's session
// starts it, on a private socket in a private runtime folder, and ended by its
// own process id. Ready once it has shown a client of ours (wayland-probe).
// What each one offers the tests differs: a means to read its picture, a
// pointer, a second output; where one lacks a means, the why-not strings say so.
class Compositor {
public:
    enum class Kind { Weston, Sway, Mutter, Kwin };
    struct Options {
        int scale = 1; // the output's scale
    };
    static std::unique_ptr<Compositor> start(Kind kind, Options options);
    static const char* nameOf(Kind kind);

    virtual ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Empty when it runs; else why not, with its log.
    const std::string& failure() const { return failure_; }
    int scale() const { return options_.scale; }
    // WAYLAND_DISPLAY for its clients.
    const std::string& socket() const { return socket_; }
    virtual pid_t pid() const = 0;
    // What it wrote on stderr so far.
    virtual std::string log() const = 0;
    // The environment of a client of this compositor alone (no DISPLAY).
    std::map<std::string, std::optional<std::string>> waylandOnly() const;

    // Its picture of the output, in output pixels; null where it has no means.
    virtual QImage screen() = 0;
    virtual std::string noScreen() const { return ""; }

    // The titles of the windows it shows, where it lists them to a client.
    virtual std::vector<std::string> titles() { return {}; }
    // Why it cannot run at Options::scale 2; empty if it can.
    virtual std::string noScale() const { return ""; }

    // Moves Form2 clear of Form1 where the compositor puts them on top of each
    // other; false if that failed.
    virtual bool placeApart() { return true; }
    // Gives the window the keyboard focus.
    virtual bool activate(const std::string& title, QPoint clientCorner) = 0;
    // A left click at a point of the output (output pixels).
    virtual void click(QPoint at) = 0;
    virtual std::string noPointer() const { return ""; }
    // Why clicks made while a routine runs are not checked; empty if they are.
    virtual std::string noClicksDuringARoutine() const { return ""; }
    // Presses the keys in order and releases them in reverse (X keysym names).
    virtual void press(const std::vector<std::string>& keys) = 0;

    // A second output at scale 2 right of the first, and the window moved to
    // it or back; false if that failed.
    virtual std::string noSecondOutput() const { return "no means to make a second output"; }
    virtual bool addSecondOutput() { return false; }
    virtual bool moveToOutput(const std::string& /*title*/, bool /*second*/) { return false; }
    // The picture of the second output, in its output pixels.
    virtual QImage secondScreen() { return {}; }

protected:
    explicit Compositor(Options options);
    // A private runtime folder; false (and failure_ set) if none.
    bool makeRuntimeDir(const char* name);
    // Waits for the socket, then has a client of ours shown; sets failure_
    // with the log otherwise.
    bool waitUntilReady(const std::string& log);
    // The evdev code of one of the few keys the tests press (Tab, space,
    // Return, Shift_L), as virtual-input protocols take them; 0 for any other.
    static unsigned evdevKeyCode(const std::string& name);
    // A compositor that runs a desktop session of its own (mutter, kwin): its
    // runtime folder as home and for settings, data and caches, and none of
    // the test's display or session bus.
    std::map<std::string, std::optional<std::string>> ownSessionEnvironment() const;
    // The environment of wayland-probe run on this compositor.
    std::map<std::string, std::optional<std::string>> probeEnvironment() const;
    // Runs a helper to its end; its exit status, or -1.
    int run(const std::string& path, const std::vector<std::string>& args,
            const std::map<std::string, std::optional<std::string>>& env = {},
            std::string* output = nullptr);

    Options options_;
    std::string failure_, runtimeDir_, socket_;
};

// Where each compositor can be asked to put things: client areas found on its
// picture, in output pixels: the top-left corners of areas of the client size
// at the given scale that show only background along their top row and left
// column and stop at the right and bottom, where something else begins.
std::vector<QPoint> blankClientsOn(const QImage& shot, int scale);

} // namespace lc::test
