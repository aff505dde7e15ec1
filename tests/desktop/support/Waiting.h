#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace lc::test {

// The top-level window with this title, or null.
QWidget* topLevelWindow(const char* title);
// Handles events until the condition holds or ms have passed; says whether it holds.
bool waitUntil(const std::function<bool()>& condition, int ms = 5000);
// The same for a test that watches other processes and handles no events of
// its own: looks at once, then every `every`.
bool pollUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound,
               std::chrono::milliseconds every = std::chrono::milliseconds(50));

} // namespace lc::test
