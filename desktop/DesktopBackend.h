#pragma once

#include "runtime/Backend.h"

namespace lc {

// Real windows on the user's desktop, through the toolkit.
class DesktopBackend : public Backend {
public:
    std::unique_ptr<WindowPeer> createWindow(Form& form, Runtime& runtime) override;
    void reportError(const RuntimeError& error) override;
};

} // namespace lc
