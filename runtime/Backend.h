#pragma once

#include "core/RuntimeError.h"
#include "runtime/Call.h"

#include <memory>

namespace lc {

class Form;
class Runtime;
class WindowPeer;

// The window system under the run time: real windows, or the headless recorder.
class Backend {
public:
    virtual ~Backend() = default;

    // A hidden window for the form, its buttons wired to runtime.click.
    virtual std::unique_ptr<WindowPeer> createWindow(Form& form, Runtime& runtime) = 0;
    // Sees every call into a window before it acts, the failing one too.
    virtual void onCall(const Call&) {}
    virtual void onEvent(const Event&) {}
    // An uncaught run-time error: tell the user; the program then ends.
    virtual void reportError(const RuntimeError& error) = 0;
};

} // namespace lc
