#pragma once

#include "tests/desktop/support/Desktop.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/ProgramProcess.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lc::test {

// What was seen while a window was watched.
struct Watch {
    QImage last;
    std::string failure; // of the final check on `last`, empty when it passed
    int shots = 0;
    int during = 0; // shots for which the `during` check held
};

// How a window is watched besides the check that ends it.
struct WatchOptions {
    Check during; // counted in Watch::during for each screenshot it passes
    std::chrono::milliseconds bound = std::chrono::seconds(15);
    bool untilQuiet = true; // also wait until the program uses no processor time
    // The program stopped while each screenshot is taken: a routine faster
    // than a screenshot is still seen part-way, whatever else the machine runs.
    bool holdWhileGrabbing = false;
};

// "screenshot: <file>": the image saved under the running test's name.
std::string saved(const QImage& image, const std::string& what);

// The built program started on the private X server as a user starts it, and
// driven from outside through a Desktop.
class RunningProgram : public ::testing::Test {
protected:
    static constexpr QPoint Form2Aside{400, 0};

    void start(const std::string& path = LINECIRCLE_PATH,
               const std::vector<std::string>& args = {});
    void startAndWaitForWindows();
    unsigned long window(const std::string& form);
    // Form2 starts under Form1; moves it beside it to see and click it.
    void sideBySide();
    // A click at the middle of the button's designed place.
    void click(const std::string& form, const std::string& button);

    // Grabs the window until `done` passes on what it shows and (untilQuiet) the
    // program has used no processor time for a while, or until the bound passes.
    Watch watch(const std::string& form, const Check& done, const WatchOptions& options = {});
    // Watches until the button's pattern shows, and expects it; a pattern that
    // must be seen while it runs must have been, in some screenshot.
    void expectPattern(const std::string& form, const std::string& button);
    // Clicks the buttons in turn, each time waiting for its pattern.
    void draw(const std::string& form, const std::vector<std::string>& buttons);

    Desktop desktop;
    std::optional<ProgramProcess> program;
    // Set for the program besides the user's environment (nullopt: removed).
    std::map<std::string, std::optional<std::string>> environment;
};

} // namespace lc::test
