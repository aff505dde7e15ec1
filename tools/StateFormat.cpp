/*
 * Turns a window's state record into the one line that --state prints. stateLine finds the
 * window's concrete class by dynamic_cast and hands its name and record to the matching
 * formatState overload, which appends the fields one by one through addField.
 */
#include "StateFormat.h"

#include "app/Form1.h"
#include "app/Form2.h"
#include "runtime/CallFormat.h"

#include <type_traits>

namespace lc::trace {

namespace {

template <typename T> std::string valueText(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return formatNumber(value);
    else
        return std::to_string(value);
}

// More specialised than the template above, so overload resolution picks it for a Maybe. It
// unwraps the value and passes it to the plain one.
template <typename T> std::string valueText(const Maybe<T>& field) {
    return field ? valueText(*field) : std::string("empty");
}

template <typename T> void addField(std::string& line, const char* name, const T& value) {
    line += std::string(" ") + name + "=" + valueText(value);
}

} // namespace

std::string formatState(const char* form, const Form1State& s) {
    std::string line = std::string(form) + " state";
    addField(line, "DelayCounter", s.DelayCounter);
    addField(line, "LoopIndex", s.LoopIndex);
    addField(line, "PassIndex", s.PassIndex);
    addField(line, "BallSteps", s.BallSteps);
    addField(line, "SavedWidth", s.SavedWidth);
    addField(line, "SavedHeight", s.SavedHeight);
    addField(line, "HatchStep", s.HatchStep);
    return line;
}

std::string formatState(const char* form, const Form2State& s) {
    std::string line = std::string(form) + " state";
    addField(line, "LoopIndex", s.LoopIndex);
    addField(line, "SavedWidth", s.SavedWidth);
    addField(line, "SavedHeight", s.SavedHeight);
    return line;
}

std::optional<std::string> stateLine(const Form& form) {
    if (const auto* f = dynamic_cast<const Form1*>(&form))
        return formatState(f->name(), f->state());
    if (const auto* f = dynamic_cast<const Form2*>(&form))
        return formatState(f->name(), f->state());
    // No state record is not an error: runTrace then prints no line for this window.
    return std::nullopt;
}

} // namespace lc::trace
