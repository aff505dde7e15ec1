#pragma once

#include "core/Color.h"

#include <memory>
#include <optional>
#include <vector>

namespace lc {

class Form;

// An event procedure. The run time calls it; it takes no argument and returns nothing.
using Handler = void (*)(Form&);

// A Handler that runs member M of window class F.
template <typename F, void (F::*M)()> void memberHandler(Form& form) {
    (static_cast<F&>(form).*M)();
}

// A push button; positions and sizes in twips within the client area.
struct ButtonDescription {
    const char* name;
    const char* caption; // UTF-8
    int left, top, width, height;
    int tabIndex;
    Handler click;
    // What it draws, in English: what assistive technologies read out (the
    // desktop translates it in the context "Button").
    const char* description = nullptr;
};

struct FormDescription {
    const char* name;
    const char* caption;
    int clientWidth, clientHeight; // designed client size, twips
    std::optional<Color> foreColor;
    std::optional<Color> backColor;
    int drawWidth;
    std::vector<ButtonDescription> buttons;
    Handler load;
    std::unique_ptr<Form> (*create)();
};

// What a program hands the run time: its window classes, the first one the
// start-up window. No start-up routine; one thread.
struct ProjectDescription {
    std::vector<FormDescription> forms;
};

} // namespace lc
