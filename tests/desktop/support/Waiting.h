#pragma once

#include <functional>

class QWidget;

namespace lc::test {

// The top-level window with this title, or null.
QWidget* topLevelWindow(const char* title);
// Handles events until the condition holds or ms have passed; says whether it holds.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000);

} // namespace lc::test
