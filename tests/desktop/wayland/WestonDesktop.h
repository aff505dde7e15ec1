#pragma once

#include "tests/desktop/support/Desktop.h"
#include "tests/desktop/support/ProgramProcess.h"
#include "tests/desktop/support/XvfbServer.h"
#include "tests/desktop/wayland/FrameCallbackProxy.h"

#include <QImage>
#include <QPoint>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lc::test {

// A Wayland desktop of the test's own: weston nested in a private X server, in
// an X window of its own, so that input reaches it through XTEST and its
// picture is read back from the X server; optionally behind a
// FrameCallbackProxy. Clients connect to socket() in runtimeDir().
class WestonDesktop {
public:
    struct Options {
        bool pixman = true; // else weston's GL renderer
        bool proxy = false;
        int scale = 1; // the output's scale: the windows' buffer scale
    };
    explicit WestonDesktop(Options options);
    ~WestonDesktop();
    WestonDesktop(const WestonDesktop&) = delete;
    WestonDesktop& operator=(const WestonDesktop&) = delete;

    // Empty when it runs; else why not.
    const std::string& failure() const { return failure_; }
    const std::string& runtimeDir() const { return runtimeDir_; }
    const std::string& socket() const { return socket_; }
    const std::string& xDisplay() const { return server_->display(); }
    FrameCallbackProxy* proxy() { return proxy_.get(); }
    ProgramProcess& compositor() { return *weston_; }
    const ProgramProcess& compositor() const { return *weston_; }
    Desktop& x() { return *desktop_; }

    // The environment of a client of this compositor alone (no DISPLAY).
    std::map<std::string, std::optional<std::string>> waylandOnly() const;

    // What the compositor shows of its output.
    QImage screen();
    // A left click at a point of the output.
    void click(QPoint at);
    // Moves the pointer to a point of the output, pressing nothing.
    void movePointer(QPoint at);
    void press(const std::vector<std::string>& keys);

    // The top-left corners of client areas that show only background along
    // their top row and left column (a window nothing was drawn on yet), in
    // output pixels.
    std::vector<QPoint> blankClients(const QImage& shot) const;

private:
    std::optional<TopWindow> output();

    Options options_;
    std::string failure_, runtimeDir_, socket_;
    std::optional<XvfbServer> server_;
    std::optional<Desktop> desktop_;
    std::optional<ProgramProcess> weston_;
    std::unique_ptr<FrameCallbackProxy> proxy_;
};

// A test program's run on a weston of its own: the toolkit's Wayland platform
// on its socket, no X display and no window decorations (the windows are
// found by their client areas, and a surface of ours left where a window was
// would be found instead). run makes the application and runs the tests;
// desktop points to the weston meanwhile. 0 where weston is not installed
// (nothing to test), 1 where it does not start.
int runOnOwnWeston(WestonDesktop::Options options, WestonDesktop*& desktop,
                   const std::function<int()>& run);

} // namespace lc::test
