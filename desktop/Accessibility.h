#pragma once

namespace lc {

// What assistive technologies (a screen reader over AT-SPI) are told of the
// windows: each a frame named by its caption; each button a push button named
// by its caption, with its description; the button's Press is a click, queued
// as a click on it would be. Once, before the first window is made.
void installAccessibility();

} // namespace lc
