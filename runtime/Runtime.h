#pragma once

#include "core/RuntimeError.h"
#include "runtime/Call.h"
#include "runtime/ProjectDescription.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace lc {

class Backend;
class Form;

// Runs a project description on a backend: creates each window class's one
// object, loads and shows windows, dispatches Load and Click one at a time, and
// ends the program on the first uncaught run-time error.
class Runtime {
public:
    // failAt: for tests; the N-th call into a window (from 1) fails.
    Runtime(const ProjectDescription& project, Backend& backend,
            std::optional<std::uint64_t> failAt = std::nullopt);
    ~Runtime();

    // Loads the first window class, raises its Load, then shows it as the active
    // window. False when a run-time error ended the program.
    bool startUp();
    // One activation of a button. Ignored once the program has ended.
    void click(Form& form, const ButtonDescription& button);
    // By name, for tools and tests; false for an unknown form or button.
    bool click(std::string_view form, std::string_view button);

    // The window class's one object, created on first reference (not loaded).
    Form& formObject(std::string_view name);
    Form* findLoaded(std::string_view name) const;
    bool ended() const { return ended_; }

    // Every call into a window passes here before it acts: the backend sees it,
    // then it fails if it is the one failAt names.
    Status admitCall(const Form& form, const CallArgs& call);
    // Loads the window if it is not loaded yet, then makes it visible.
    void show(Form& form);

private:
    void load(Form& form);
    template <typename F> void dispatch(F&& handler);
    void confirmDrawing();

    const ProjectDescription& project_;
    Backend& backend_;
    std::vector<std::unique_ptr<Form>> objects_; // one slot per window class
    std::optional<std::uint64_t> failAt_;
    std::uint64_t calls_ = 0;
    bool ended_ = false;
};

// A form's button by name, or nullptr.
const ButtonDescription* findButton(const FormDescription& form, std::string_view name);

} // namespace lc
