#pragma once

#include "tests/desktop/wayland/Compositor.h"
#include "tests/desktop/wayland/CompositorSession.h"

#include <optional>

namespace lc::test {

// kwin_wayland on its virtual backend, in a D-Bus session of its own. The
// packaged binary carries a file capability that a container refuses to
// execute, so a copy of it runs from the test's own folder. Clicks and keys go
// through kwin's fake-input protocol (wayland-probe), the picture through its
// ScreenShot2 D-Bus interface, windows are placed through its scripting.
class KwinCompositor : public Compositor {
public:
    explicit KwinCompositor(Options options);
    ~KwinCompositor() override;

    pid_t pid() const override { return pid_; }
    std::string log() const override { return session_ ? session_->log() : ""; }
    QImage screen() override;
    bool placeApart() override;
    bool activate(const std::string& title, QPoint clientCorner) override;
    void click(QPoint at) override;
    void press(const std::vector<std::string>& keys) override;
    std::string noClicksDuringARoutine() const override {
        return "clicks sent through kwin's fake input while the ball rolls are lost in some "
               "runs (2 of 8 with the pointer kept over the windows, most when it leaves them "
               "between clicks); not explained yet";
    }
    std::string noSecondOutput() const override {
        return "kwin's virtual outputs take one scale for all, and no tool of Debian's "
               "sets one output's scale without a Plasma session";
    }

private:
    bool runScript(const std::string& script);

    std::optional<CompositorSession> session_;
    pid_t pid_ = -1;
    int scripts_ = 0;
};

} // namespace lc::test
