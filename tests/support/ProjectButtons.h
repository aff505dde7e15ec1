#pragma once

#include "app/Project.h"

#include <vector>

namespace lc::test {

// One of the program's buttons, by window and name.
struct ProjectButton {
    const char* form;
    const char* name;
};

// Every button of the program, window by window in the order of its description.
inline std::vector<ProjectButton> projectButtons() {
    std::vector<ProjectButton> out;
    for (const FormDescription& form : Project().forms)
        for (const ButtonDescription& button : form.buttons)
            out.push_back({form.name, button.name});
    return out;
}

} // namespace lc::test
