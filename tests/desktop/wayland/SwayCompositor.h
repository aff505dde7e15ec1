#pragma once

#include "tests/desktop/wayland/Compositor.h"

#include <optional>

namespace lc::test {

// sway on wlroots' headless backend with pixman, a config of its own and no
// input devices. sway refuses to run as root: as root it runs as nobody, in a
// runtime folder nobody owns, and clients connect to its socket through a
// link in a folder of ours. Keys go through wtype (wlroots' virtual
// keyboard), the picture through grim, windows are placed and moved through
// swaymsg.
class SwayCompositor : public Compositor {
public:
    explicit SwayCompositor(Options options);
    ~SwayCompositor() override;

    pid_t pid() const override { return sway_ ? sway_->pid() : -1; }
    std::string log() const override { return sway_ ? sway_->stderrText() : ""; }
    QImage screen() override { return grab("HEADLESS-1"); }
    std::vector<std::string> titles() override;
    bool placeApart() override;
    bool activate(const std::string& title, QPoint clientCorner) override;
    void click(QPoint) override {}
    std::string noPointer() const override {
        return "sway's headless seat has no pointer (no input devices; wtype is a keyboard)";
    }
    void press(const std::vector<std::string>& keys) override;
    bool addSecondOutput() override;
    bool moveToOutput(const std::string& title, bool second) override;
    std::string noSecondOutput() const override { return ""; }
    QImage secondScreen() override { return grab("HEADLESS-2"); }

private:
    int swaymsg(const std::vector<std::string>& args, std::string* output = nullptr);
    QImage grab(const std::string& output);

    std::string swayDir_; // sway's own runtime folder
    std::string ipcSocket_;
    std::optional<ProgramProcess> sway_;
    // Held open as the seat's keyboard: without one, each wtype's keyboard
    // comes and goes with it and the client loses keys between them.
    std::optional<ProgramProcess> keyboard_;
};

} // namespace lc::test
