// Long random sequences of activations sent to the built program from outside,
// as a person makes them: mouse clicks short and held, Tab and Space, windows
// moved between and during them, often while a routine still runs. After each
// burst both windows must show what the same activations draw on the headless
// backend, and every burst is chosen so that its picture would differ had any
// one activation been lost or two of them swapped: the pixels prove that every
// activation ran, in order. Seeded: the seed is printed, and
// LINECIRCLE_SEED=<seed> replays a run.
#include "app/Project.h"
#include "runtime/ButtonLayout.h"
#include "tests/desktop/support/Desktop.h"
#include "tests/desktop/support/PatternChecks.h"
#include "tests/desktop/support/ProgramProcess.h"
#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"
#include "tests/support/Seed.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

namespace lc::test {
namespace {

using namespace std::chrono_literals;

constexpr int Bursts = 20;
constexpr int MaxBurst = 4;
// A window's activations since its last clear that a burst's variants replay;
// past this many the window's next burst starts with its clear.
constexpr int MaxSinceClear = 4;
const TwipMapping Mapping{15.0, 1.0};

const FormDescription& formAt(int form) {
    return Project().forms[std::size_t(form)];
}
const ButtonDescription& buttonAt(int form, int button) {
    return formAt(form).buttons[std::size_t(button)];
}
// Command3 on either window: the sweep clear on Form1, the filled clear on Form2.
int clearButton(int) {
    return 2;
}
constexpr int BallButton = 3; // Form1.Command4

// Buttons of a window in keyboard (TabIndex) order.
std::vector<int> tabOrder(int form) {
    std::vector<int> order(formAt(form).buttons.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [form](int a, int b) {
        return buttonAt(form, a).tabIndex < buttonAt(form, b).tabIndex;
    });
    return order;
}

enum class Input { Click, HeldClick, Keys };

struct Step {
    int form = 0;
    int button = 0;
    Input input = Input::Click;
    std::chrono::milliseconds hold{0};               // of the mouse button or of Space
    std::chrono::milliseconds gap{0};                // after the step before
    std::optional<std::pair<int, QPoint>> moveFirst; // a window moved before the step
};

std::string describe(const Step& s) {
    std::ostringstream out;
    if (s.moveFirst)
        out << "[move " << formAt(s.moveFirst->first).name << " to " << s.moveFirst->second.x()
            << "," << s.moveFirst->second.y() << "] ";
    out << "+" << s.gap.count() << "ms " << formAt(s.form).name << "."
        << buttonAt(s.form, s.button).name << " by "
        << (s.input == Input::Keys    ? "keys"
            : s.input == Input::Click ? "click"
                                      : "held click");
    if (s.hold.count())
        out << " held " << s.hold.count() << "ms";
    return out.str();
}

// One window's picture after its buttons were clicked in order on a fresh
// headless run of the program, on the private server's background.
QImage modelPicture(int form, const std::vector<int>& buttons) {
    HeadlessRun run({.unsetBackColor = PlainDesktopBackground});
    for (int b : buttons)
        run.click(formAt(form).name, buttonAt(form, b).name);
    return run.image(formAt(form).name).copy();
}

// What the buttons (and a pixel round them) cover: not judged.
QRegion buttonsOf(int form) {
    QRegion r;
    for (const ButtonDescription& b : formAt(form).buttons)
        r += buttonRect(b, Mapping).adjusted(-1, -1, 1, 1);
    return r;
}

// Draws the random steps and keeps what the program's windows must show.
class Sequence {
public:
    explicit Sequence(std::uint64_t seed) : rng_(seed) {
        for (int form : {0, 1})
            focused_[std::size_t(form)] = tabOrder(form).front();
    }

    // The next burst: one that its pixels decide.
    std::vector<Step> nextBurst() {
        for (;;) {
            std::vector<Step> burst = draw();
            if (decisive(burst))
                return burst;
        }
    }

    // The burst was sent: the windows now hold its activations.
    void sent(const std::vector<Step>& burst) {
        before_ = sinceClear_;
        for (const Step& s : burst) {
            auto& since = sinceClear_[std::size_t(s.form)];
            if (s.button == clearButton(s.form))
                since.clear();
            since.push_back(s.button);
            focused_[std::size_t(s.form)] = s.button;
            if (s.input != Input::Keys)
                active_ = s.form;
        }
        // A blank window is as good as a fresh one: nothing before counts.
        for (int form : {0, 1})
            if (differencesOutside(expected(form), modelPicture(form, {}), {}) == 0)
                sinceClear_[std::size_t(form)].clear();
    }

    QImage expected(int form) const { return modelPicture(form, sinceClear_[std::size_t(form)]); }
    int active() const { return active_; }
    int focused(int form) const { return focused_[std::size_t(form)]; }

    // Which single change to the burst the pictures would show instead, for
    // the failure message.
    std::string explain(const std::vector<Step>& burst, int form, const QImage& seen) const {
        const std::vector<int> steps = stepsOf(burst, form);
        for (const auto& [what, variant] : variants(steps))
            if (differencesOutside(seen, modelPicture(form, withPrefix(before_, form, variant)),
                                   buttonsOf(form)) == 0)
                return "the window shows the burst with " + what(burst, form);
        return "the window matches no single lost or swapped activation";
    }

private:
    using Namer = std::function<std::string(const std::vector<Step>&, int)>;

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::vector<Step> draw() {
        std::vector<Step> burst(std::size_t(1 + below(MaxBurst)));
        // Half the bursts start with a long routine and send the rest
        // close behind it: they queue up while it runs.
        const bool queued = burst.size() > 1 && below(2) == 0;
        std::array<bool, 2> seen{false, false};
        for (std::size_t i = 0; i < burst.size(); ++i) {
            Step& s = burst[i];
            // Mostly the other window than the step before: a press on one
            // window while the other's activation is still on its way.
            s.form = i > 0 && below(3) != 0 ? 1 - burst[i - 1].form : below(2);
            s.button = below(int(formAt(s.form).buttons.size()));
            // The ball is the longest routine; a third of the draws keep it.
            if (s.form == 0 && s.button == BallButton && below(3) != 0)
                s.button = BallButton + 1 + below(3);
            if (queued && i == 0) {
                s.form = 0;
                s.button = below(2) ? BallButton : clearButton(0);
            }
            if (!seen[std::size_t(s.form)] &&
                int(sinceClear_[std::size_t(s.form)].size()) >= MaxSinceClear)
                s.button = clearButton(s.form);
            seen[std::size_t(s.form)] = true;
            // Keys go to the window with the keyboard focus: only first in a burst.
            const int r = below(4);
            s.input = (i == 0 && s.form == active_ && r == 0) ? Input::Keys
                      : r <= 1                                ? Input::Click
                                                              : Input::HeldClick;
            if (s.input != Input::Click)
                s.hold = std::chrono::milliseconds(below(2) ? 80 + 20 * below(7) : 0);
            if (s.input == Input::HeldClick && s.hold.count() == 0)
                s.hold = 80ms;
            static constexpr int Gaps[] = {0, 0, 20, 50, 150, 300};
            s.gap = i == 0 ? 0ms : std::chrono::milliseconds(Gaps[below(queued ? 3 : 6)]);
            if (below(5) == 0) {
                const int form = below(2);
                const QPoint to = form == 0 ? QPoint(below(5) * 10, below(7) * 50)
                                            : QPoint(380 + below(7) * 50, below(7) * 50);
                s.moveFirst = std::make_pair(form, to);
            }
        }
        return burst;
    }

    static std::vector<int> stepsOf(const std::vector<Step>& burst, int form) {
        std::vector<int> out;
        for (const Step& s : burst)
            if (s.form == form)
                out.push_back(s.button);
        return out;
    }

    // The prefix the window's variants replay: its activations since its last
    // clear, or none if the burst starts with one.
    using Histories = std::array<std::vector<int>, 2>;
    static std::vector<int> withPrefix(const Histories& prefix, int form,
                                       const std::vector<int>& steps) {
        std::vector<int> all = prefix[std::size_t(form)];
        all.insert(all.end(), steps.begin(), steps.end());
        return all;
    }

    // Every burst with one activation of the window left out, or two adjacent
    // ones of it swapped.
    static std::vector<std::pair<Namer, std::vector<int>>> variants(const std::vector<int>& steps) {
        std::vector<std::pair<Namer, std::vector<int>>> out;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            std::vector<int> v = steps;
            v.erase(v.begin() + std::ptrdiff_t(i));
            out.emplace_back(
                [i](const std::vector<Step>& burst, int form) {
                    return "its activation " + std::to_string(i + 1) + " of " + formAt(form).name +
                           " lost (" + nthOf(burst, form, i) + ")";
                },
                v);
        }
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            if (steps[i] == steps[i + 1])
                continue;
            std::vector<int> v = steps;
            std::swap(v[i], v[i + 1]);
            out.emplace_back(
                [i](const std::vector<Step>& burst, int form) {
                    return "activations " + nthOf(burst, form, i) + " and " +
                           nthOf(burst, form, i + 1) + " swapped";
                },
                v);
        }
        return out;
    }

    static std::string nthOf(const std::vector<Step>& burst, int form, std::size_t n) {
        for (const Step& s : burst)
            if (s.form == form && n-- == 0)
                return buttonAt(form, s.button).name;
        return "?";
    }

    bool decisive(const std::vector<Step>& burst) const {
        for (int form : {0, 1}) {
            const std::vector<int> steps = stepsOf(burst, form);
            if (steps.empty())
                continue;
            const QImage whole = modelPicture(form, withPrefix(sinceClear_, form, steps));
            for (const auto& [what, variant] : variants(steps))
                if (differencesOutside(whole,
                                       modelPicture(form, withPrefix(sinceClear_, form, variant)),
                                       buttonsOf(form)) == 0)
                    return false;
        }
        return true;
    }

    std::mt19937_64 rng_;
    Histories sinceClear_; // each window's activations since its last clear
    Histories before_;     // the same before the last burst
    std::array<int, 2> focused_{};
    int active_ = 0;
};

class ClickSequences : public ::testing::Test {
protected:
    unsigned long window(int form) {
        const auto w = desktop.find(formAt(form).name);
        return w ? w->id : 0;
    }

    QPoint centreOf(int form, int button) {
        return buttonRect(buttonAt(form, button), Mapping).center();
    }

    void send(const Step& s, const Sequence& sequence) {
        std::this_thread::sleep_for(s.gap);
        if (s.moveFirst)
            desktop.move(window(s.moveFirst->first), s.moveFirst->second);
        if (s.input != Input::Keys) {
            desktop.click(window(s.form), centreOf(s.form, s.button), s.hold);
            return;
        }
        ASSERT_TRUE(desktop.waitForFocus(window(s.form), 5s))
            << formAt(s.form).name << " does not have the keyboard focus";
        const std::vector<int> order = tabOrder(s.form);
        const auto at = [&](int b) {
            return int(std::find(order.begin(), order.end(), b) - order.begin());
        };
        const int tabs =
            (at(s.button) - at(sequence.focused(s.form)) + int(order.size())) % int(order.size());
        for (int i = 0; i < tabs; ++i)
            desktop.press({"Tab"});
        if (s.hold.count())
            desktop.hold("space", s.hold);
        else
            desktop.press({"space"});
    }

    Desktop desktop;
};

TEST_F(ClickSequences, EveryActivationRunsInOrderWhateverTheInputAndTiming) {
    const std::uint64_t seed = seedForThisRun();
    std::cout << "ClickSequences seed " << seed << " (replay: LINECIRCLE_SEED=" << seed << ")\n";
    ASSERT_TRUE(desktop.connected());
    ProgramProcess program(LINECIRCLE_PATH, {}, {{"QT_QPA_PLATFORM", std::nullopt}});
    for (const char* title : {"Form1", "Form2"})
        ASSERT_TRUE(desktop.waitForWindow(title, 10s))
            << title << " did not appear; stderr: " << program.stderrText();
    ASSERT_TRUE(program.waitUntilQuiet(10s));
    desktop.move(window(1), QPoint(400, 0));
    ASSERT_TRUE(program.waitUntilQuiet(5s));

    Sequence sequence(seed);
    std::string history;
    for (int b = 0; b < Bursts; ++b) {
        const std::vector<Step> burst = sequence.nextBurst();
        std::string what;
        for (const Step& s : burst)
            what += "  " + describe(s) + "\n";
        history += "burst " + std::to_string(b + 1) + ":\n" + what;
        for (const Step& s : burst)
            ASSERT_NO_FATAL_FAILURE(send(s, sequence)) << history;
        sequence.sent(burst);
        ASSERT_TRUE(program.waitUntilQuiet(30s)) << history;
        ASSERT_TRUE(program.running()) << "the program ended; " << program.stderrText();
        for (int form : {0, 1}) {
            const QImage seen = desktop.grab(window(form));
            const int wrong = differencesOutside(seen, sequence.expected(form), buttonsOf(form));
            ASSERT_EQ(wrong, 0) << formAt(form).name << ": " << wrong
                                << " pixels differ from the activations sent; "
                                << sequence.explain(burst, form, seen) << "; screenshot "
                                << saveForInspection(seen, std::string("ClickSequences-") +
                                                               formAt(form).name)
                                << "\nseed " << seed << ", the bursts sent:\n"
                                << history;
        }
    }
}

} // namespace
} // namespace lc::test
