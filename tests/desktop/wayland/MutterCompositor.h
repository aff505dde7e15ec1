#pragma once

#include "tests/desktop/wayland/Compositor.h"
#include "tests/desktop/wayland/CompositorSession.h"

#include <optional>

namespace lc::test {

// mutter headless with one virtual monitor, Wayland only, in a D-Bus session
// of its own. Keys go through its remote-desktop keyboard on that bus. It has
// no picture to give (screenshots are gnome-shell's; its screen cast needs
// PipeWire) and no pointer placed without a screen cast stream.
class MutterCompositor : public Compositor {
public:
    explicit MutterCompositor(Options options);
    ~MutterCompositor() override;

    pid_t pid() const override { return pid_; }
    std::string log() const override { return session_ ? session_->log() : ""; }
    QImage screen() override { return {}; }
    std::string noScreen() const override {
        return "mutter alone has no screenshot (that is gnome-shell's) and its screen cast "
               "needs a PipeWire session";
    }
    std::string noScale() const override {
        return "its virtual monitor takes no scale on the command line";
    }
    bool activate(const std::string& title, QPoint clientCorner) override;
    void click(QPoint) override {}
    std::string noPointer() const override {
        return "mutter's remote desktop places the pointer only on a screen cast stream";
    }
    void press(const std::vector<std::string>& keys) override;

private:
    bool startRemoteDesktop();

    std::optional<CompositorSession> session_;
    pid_t pid_ = -1;
    std::string remoteSession_;
};

} // namespace lc::test
