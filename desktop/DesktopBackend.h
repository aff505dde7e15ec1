#pragma once

#include "runtime/Backend.h"

namespace lc {

// Real windows on the user's desktop, through the toolkit. Made once the
// toolkit has started: a window whose description sets no BackColor gets the
// desktop palette's window colour as read then (a theme changed while the
// program runs is not followed; what is drawn could not be recoloured anyway).
class DesktopBackend : public Backend {
public:
    DesktopBackend();
    std::unique_ptr<WindowPeer> createWindow(Form& form, Runtime& runtime) override;
    void reportError(const RuntimeError& error) override;

    Color windowColor() const { return windowColor_; }

private:
    Color windowColor_;
    bool reported_ = false;
};

} // namespace lc
