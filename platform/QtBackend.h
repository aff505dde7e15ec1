#pragma once

#include "platform/Backend.h"

#include <cstdint>
#include <optional>

namespace lc {

// Real windows on the screen.
class QtBackend : public Backend {
public:
    // failAt: test builds only; the N-th call into a window (from 1) fails.
    explicit QtBackend(std::optional<std::uint64_t> failAt = std::nullopt);

    std::unique_ptr<WindowPeer> createWindow(Form& form, Runtime& runtime) override;
    Status onCall(const Call& call) override;
    void reportError(const RuntimeError& error) override;

private:
    std::optional<std::uint64_t> failAt_;
    std::uint64_t calls_ = 0;
};

} // namespace lc
