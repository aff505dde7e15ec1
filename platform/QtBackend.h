#pragma once

#include "platform/Backend.h"

namespace lc {

// Real windows on the screen.
class QtBackend : public Backend {
public:
    std::unique_ptr<WindowPeer> createWindow(Form& form, Runtime& runtime) override;
    void reportError(const RuntimeError& error) override;
};

} // namespace lc
