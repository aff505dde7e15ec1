#pragma once

#include "patterns/FormState.h"

#include <optional>
#include <string>

namespace lc {
class Form;
}

namespace lc::trace {

// "Form1 state DelayCounter=500001 LoopIndex=250 ...": the fields in declaration
// order; a field that holds no value yet prints as empty.
std::string formatState(const char* form, const Form1State& state);
std::string formatState(const char* form, const Form2State& state);

// The state line of one of the program's windows; nullopt for a window class
// without a state record.
std::optional<std::string> stateLine(const Form& form);

} // namespace lc::trace
