/*
 * Starts the program as a child process, clicks its buttons through the X server and judges it by
 * screenshots and processor time alone. start() must come first, since the other steps use the
 * process or its windows. Clicking only sends the input; watch() then grabs the window repeatedly
 * until a check passes, and expectPattern() and draw() are built on it.
 */
#include "RunningProgram.h"

#include "tests/support/Pixels.h"

#include <algorithm>
#include <csignal>
#include <map>
#include <thread>

namespace lc::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {
std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterised tests have '/' in their names, which would read as directories in a file name.
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}
} // namespace

std::string saved(const QImage& image, const std::string& what) {
    return "screenshot: " + saveForInspection(image, testName() + "-" + what);
}

void RunningProgram::start(const std::string& path, const std::vector<std::string>& args) {
    ASSERT_TRUE(desktop.connected());
    // As a user starts it: no Qt platform chosen.
    std::map<std::string, std::optional<std::string>> env = environment;
    // emplace() keeps an entry that is already there, so a test's own setting in `environment`
    // wins over these defaults.
    env.emplace("QT_QPA_PLATFORM", std::nullopt);
    // Messages in English, whatever the tester's language, unless a test says.
    env.emplace("LANG", "C.UTF-8");
    // These outrank LANG, so they must go for it to take effect.
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.emplace(v, std::nullopt);
    program.emplace(path, args, env);
    ASSERT_GT(program->pid(), 0);
}

void RunningProgram::startAndWaitForWindows() {
    // A fatal failure in start() returns from start() only; without this wrapper the loop would go
    // on and use an empty `program`.
    ASSERT_NO_FATAL_FAILURE(start());
    for (const char* title : {"Form1", "Form2"})
        ASSERT_TRUE(desktop.waitForWindow(title, 10s))
            << title << " did not appear; stderr: " << program->stderrText();
    ASSERT_TRUE(program->waitUntilQuiet(10s));
}

unsigned long RunningProgram::window(const std::string& form) {
    const auto w = desktop.find(form);
    return w ? w->id : 0;
}

void RunningProgram::sideBySide() {
    desktop.move(window("Form2"), Form2Aside);
    ASSERT_TRUE(desktop.waitForWindow("Form2", 1s)); // still mapped
    const auto moved = [&] { return desktop.find("Form2")->geometry.topLeft() == Form2Aside; };
    // The move is seen only once the server reports the new position, so it is polled for up to 2
    // s.
    for (auto until = Clock::now() + 2s; !moved() && Clock::now() < until;)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(moved());
    program->waitUntilQuiet(5s);
}

void RunningProgram::click(const std::string& form, const std::string& button) {
    desktop.click(window(form), centreOf(buttonOf(form, button)));
}

Watch RunningProgram::watch(const std::string& form, const Check& done,
                            const WatchOptions& options) {
    Watch w;
    const unsigned long id = window(form);
    long lastTicks = program->cpuTicks();
    auto lastChange = Clock::now();
    const auto deadline = Clock::now() + options.bound;
    while (true) {
        const long ticks = program->cpuTicks();
        if (ticks != lastTicks) {
            lastTicks = ticks;
            lastChange = Clock::now();
        }
        if (options.holdWhileGrabbing)
            kill(program->pid(), SIGSTOP);
        w.last = desktop.grab(id);
        if (options.holdWhileGrabbing)
            kill(program->pid(), SIGCONT);
        ++w.shots;
        // A check returns an empty string when it passes and the reason when it fails.
        if (options.during && !w.last.isNull() && options.during(w.last).empty())
            ++w.during;
        w.failure = w.last.isNull() ? "no picture of " + form : done(w.last);
        // Quiet means 150 ms without a change in the tick count: if it last changed at 1.00 s, a
        // picture that passes at 1.10 s does not end the watch, but one at 1.15 s does. A program
        // that has exited counts as quiet.
        const bool quiet =
            !options.untilQuiet || Clock::now() - lastChange >= 150ms || !program->running();
        // Tested after the grab, so even a zero bound yields one screenshot, and on a timeout
        // `failure` holds the last reason.
        if ((w.failure.empty() && quiet) || Clock::now() >= deadline)
            return w;
    }
}

void RunningProgram::expectPattern(const std::string& form, const std::string& button) {
    const Pattern& pattern = patternOf(form, button);
    const Watch w = watch(form, pattern.after, {.during = pattern.whileRunning});
    EXPECT_EQ(w.failure, "") << saved(w.last, "after");
    if (pattern.whileRunning) {
        EXPECT_GT(w.during, 0) << "no " << pattern.running << " seen in " << w.shots
                               << " screenshots";
    }
}

void RunningProgram::draw(const std::string& form, const std::vector<std::string>& buttons) {
    for (const std::string& b : buttons) {
        click(form, b);
        const Watch w = watch(form, patternOf(form, b).after);
        ASSERT_EQ(w.failure, "") << "after " << form << "." << b << "; "
                                 << saved(w.last, "prepare");
    }
}

} // namespace lc::test
