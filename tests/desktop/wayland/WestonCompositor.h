#pragma once

#include "tests/desktop/wayland/Compositor.h"
#include "tests/desktop/wayland/WestonDesktop.h"

#include <optional>

namespace lc::test {

// weston nested in a private X server (WestonDesktop): clicks and keys reach
// it through XTEST, its picture is read back from the X server.
class WestonCompositor : public Compositor {
public:
    explicit WestonCompositor(Options options);
    ~WestonCompositor() override;

    pid_t pid() const override { return pid_; }
    std::string log() const override { return desktop_->compositor().stderrText(); }
    QImage screen() override { return desktop_->screen(); }
    bool activate(const std::string& title, QPoint clientCorner) override;
    void click(QPoint at) override;
    void press(const std::vector<std::string>& keys) override { desktop_->press(keys); }
    std::string noSecondOutput() const override {
        return "weston makes its outputs at start and none on request";
    }

private:
    std::optional<WestonDesktop> desktop_;
    pid_t pid_ = -1;
};

} // namespace lc::test
