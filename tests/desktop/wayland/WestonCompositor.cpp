#include "WestonCompositor.h"

namespace lc::test {

WestonCompositor::WestonCompositor(Options options) : Compositor(options) {
    desktop_.emplace(WestonDesktop::Options{.scale = options.scale});
    if (!desktop_->failure().empty()) {
        failure_ = desktop_->failure();
        return;
    }
    pid_ = desktop_->compositor().pid();
    socket_ = desktop_->socket();
    runtimeDir_ = desktop_->runtimeDir();
    waitUntilReady(desktop_->compositor().stderrText());
}

// The runtime folder is the nested desktop's to remove.
WestonCompositor::~WestonCompositor() {
    desktop_.reset();
    runtimeDir_.clear();
}

// A click on the client area's blank middle, clear of every button.
bool WestonCompositor::activate(const std::string& /*title*/, QPoint clientCorner) {
    desktop_->click(clientCorner + QPoint(20, 150) * options_.scale);
    return true;
}

// The pointer is then parked on the panel, where no window goes: the
// compositor draws it into its picture.
void WestonCompositor::click(QPoint at) {
    desktop_->click(at);
    desktop_->movePointer(QPoint(700, 10) * options_.scale);
}

} // namespace lc::test
