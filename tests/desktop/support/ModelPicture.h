#pragma once

#include "tests/desktop/support/PatternChecks.h"

#include <QImage>

#include <string>
#include <vector>

namespace lc::test {

// What the program's own run time draws on the headless window system, as
// linecircle-trace draws it: the model a real window is compared with pixel
// for pixel. Unlike PatternChecks it comes from the code, so it catches what
// the design's checks leave out (a stray pixel, a figure drawn twice); the two
// together tell a drawing fault from a presenting one. Painting the model
// needs a QGuiApplication.

// The form's picture after the clicks ("Form1.Command1", in order) on a fresh
// run, in device pixels at a device pixel ratio, on the test's Background.
QImage modelPicture(const std::string& form, const std::vector<std::string>& clicks, int ratio = 1);
// The window has the model's pixels outside its buttons (and their focus
// frames), device pixel for device pixel, and its buttons painted.
Check modelPixels(const std::string& form, const std::vector<std::string>& clicks, int ratio = 1);

} // namespace lc::test
