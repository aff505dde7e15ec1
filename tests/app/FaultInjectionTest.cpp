// Failing one call of a full run of all ten buttons, at a spread of positions:
// the run ends at that call, keeps what was drawn before it, runs nothing after
// it and reports the error once.
#include "app/Project.h"
#include "runtime/CallFormat.h"
#include "runtime/HeadlessBackend.h"
#include "runtime/Runtime.h"
#include "surface/Surface.h"
#include "tests/support/Expect.h"
#include "tests/support/ProjectButtons.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace lc {
namespace {

// A small Form1 keeps the ball short (20 positions a sweep) while every
// routine still draws and every kind of call still occurs.
const QSizeF Form1Extent(400, 3870);

class CountingBackend : public HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    void reportError(const RuntimeError& error) override {
        ++reports;
        HeadlessBackend::reportError(error);
    }
    int reports = 0;
};

// Start-up, then every button once, in order, whatever happens.
struct FullRun {
    explicit FullRun(std::optional<std::uint64_t> failAt)
        : backend([&] {
              HeadlessBackend::Options o;
              o.clientTwips["Form1"] = Form1Extent;
              return o;
          }()),
          runtime(Project(), backend, failAt) {
        started = runtime.startUp();
        for (const test::ProjectButton& b : test::projectButtons())
            runtime.click(b.form, b.name);
    }
    CountingBackend backend;
    Runtime runtime;
    bool started = false;
};

bool sameEntry(const HeadlessBackend::Entry& a, const HeadlessBackend::Entry& b) {
    auto same = [](const char* x, const char* y) {
        return (!x && !y) || (x && y && std::strcmp(x, y) == 0);
    };
    if (a.index() != b.index())
        return false;
    if (const Event* e = std::get_if<Event>(&a)) {
        const Event& f = std::get<Event>(b);
        return same(e->form, f.form) && e->kind == f.kind && same(e->element, f.element);
    }
    const Call& c = std::get<Call>(a);
    const Call& d = std::get<Call>(b);
    return same(c.form, d.form) && c.args == d.args;
}

const char* kindName(const CallArgs& args) {
    static constexpr const char* names[] = {"Show", "ScaleWidth", "ScaleHeight", "BackColor",
                                            "Line", "Circle",     "Pause"};
    return names[args.index()];
}

// What the window should show: its drawing calls among the first `count`
// calls of the reference run, drawn on a blank surface.
QImage replay(const std::vector<HeadlessBackend::Entry>& log, std::size_t count, const char* form,
              QSize size) {
    const FormDescription* d = nullptr;
    for (const FormDescription& f : Project().forms)
        if (std::strcmp(f.name, form) == 0)
            d = &f;
    // The pens spelt out here rather than taken from pensOf, so that the replay
    // also checks what the windows paint with.
    Surface surface(TwipMapping{15.0, 1.0}, size,
                    Surface::Pens{d->foreColor.value_or(Color{}),
                                  d->backColor.value_or(DefaultBackColor), d->drawWidth});
    std::size_t seen = 0;
    for (const auto& e : log) {
        const Call* c = std::get_if<Call>(&e);
        if (!c)
            continue;
        if (++seen > count)
            break;
        if (std::strcmp(c->form, form) != 0)
            continue;
        if (const auto* l = std::get_if<LineCall>(&c->args))
            surface.Line(l->flags, l->x1, l->y1, l->x2, l->y2, l->color);
        else if (const auto* ci = std::get_if<CircleCall>(&c->args))
            surface.Circle(ci->flags, ci->x, ci->y, ci->radius, ci->color);
    }
    return surface.image();
}

// The reference: the same run with no failure.
const FullRun& reference() {
    static const FullRun run(std::nullopt);
    return run;
}

enum class Pick { First, Middle, Last };

// One position: a call of a kind within one part of the run.
struct Position {
    const char* part; // "start-up", or the clicked "FormN.CommandM"
    const char* kind;
    Pick pick;

    friend void PrintTo(const Position& p, std::ostream* os) {
        *os << p.part << " " << p.kind << " "
            << (p.pick == Pick::First    ? "first"
                : p.pick == Pick::Middle ? "middle"
                                         : "last");
    }
};

// The call number (from 1) that the position names in the reference run.
std::uint64_t resolve(const Position& p) {
    std::vector<std::uint64_t> matches;
    std::string part = "start-up";
    std::uint64_t n = 0;
    for (const auto& e : reference().backend.log()) {
        if (const Event* ev = std::get_if<Event>(&e)) {
            if (ev->kind == EventKind::Click)
                part = std::string(ev->form) + "." + ev->element;
            continue;
        }
        ++n;
        if (part == p.part && std::strcmp(kindName(std::get<Call>(e).args), p.kind) == 0)
            matches.push_back(n);
    }
    if (matches.empty())
        return 0;
    switch (p.pick) {
    case Pick::First:
        return matches.front();
    case Pick::Middle:
        return matches[matches.size() / 2];
    case Pick::Last:
        break;
    }
    return matches.back();
}

class FaultInjection : public ::testing::TestWithParam<Position> {};

TEST_P(FaultInjection, TheRunEndsAtTheFailedCallAndKeepsWhatWasDrawn) {
    const FullRun& ref = reference();
    ASSERT_TRUE(ref.started);
    ASSERT_FALSE(ref.backend.error());
    const std::uint64_t failAt = resolve(GetParam());
    ASSERT_GT(failAt, 0u) << "no such call in the run";

    const FullRun run(failAt);

    // The log is the reference's, up to and including the failed call, and
    // nothing follows it: no later event, call or click.
    const auto& want = ref.backend.log();
    const auto& got = run.backend.log();
    std::size_t end = 0;
    for (std::uint64_t calls = 0; end < want.size() && calls < failAt; ++end)
        calls += std::holds_alternative<Call>(want[end]);
    ASSERT_EQ(got.size(), end) << "last entry " << formatEntry(got.back());
    for (std::size_t i = 0; i < end; ++i)
        ASSERT_TRUE(sameEntry(got[i], want[i]))
            << "entry " << i << ": " << formatEntry(got[i]) << " vs " << formatEntry(want[i]);
    EXPECT_EQ(run.backend.callCount(), failAt);

    EXPECT_EQ(run.backend.reports, 1);
    ASSERT_TRUE(run.backend.error());
    EXPECT_EQ(run.backend.error()->kind(), ErrorKind::CallFailed);
    EXPECT_EQ(run.backend.error()->detail(), std::string(GetParam().kind) + " failed");
    EXPECT_TRUE(run.runtime.ended());
    EXPECT_EQ(run.started, std::string(GetParam().part) != "start-up");
    EXPECT_EQ(run.backend.window("Form1")->visible, run.started);

    // Each window shows exactly the figures drawn before the failed call.
    for (const char* form : {"Form1", "Form2"}) {
        const auto view = run.backend.window(form);
        if (!view)
            continue; // not created yet
        const QImage& image = view->surface->image();
        EXPECT_TRUE(image == replay(want, failAt - 1, form, image.size())) << form;
    }
}

// First and last calls of the run, every kind of call, start-up and Form2's
// nested Load (calls 2 and 3), and a first, middle or last call of each routine.
INSTANTIATE_TEST_SUITE_P(Positions, FaultInjection,
                         ::testing::Values(Position{"start-up", "Show", Pick::First},
                                           Position{"start-up", "ScaleWidth", Pick::First},
                                           Position{"start-up", "ScaleHeight", Pick::First},
                                           Position{"start-up", "ScaleWidth", Pick::Last},
                                           Position{"start-up", "ScaleHeight", Pick::Last},
                                           Position{"Form1.Command1", "Line", Pick::First},
                                           Position{"Form1.Command1", "Line", Pick::Last},
                                           Position{"Form1.Command2", "Line", Pick::Middle},
                                           Position{"Form1.Command3", "BackColor", Pick::First},
                                           Position{"Form1.Command3", "BackColor", Pick::Middle},
                                           Position{"Form1.Command3", "Line", Pick::Last},
                                           Position{"Form1.Command4", "Circle", Pick::First},
                                           Position{"Form1.Command4", "Pause", Pick::First},
                                           Position{"Form1.Command4", "BackColor", Pick::Middle},
                                           Position{"Form1.Command4", "Circle", Pick::Middle},
                                           Position{"Form1.Command4", "Pause", Pick::Last},
                                           Position{"Form1.Command4", "Circle", Pick::Last},
                                           Position{"Form1.Command5", "Line", Pick::Middle},
                                           Position{"Form1.Command6", "Line", Pick::Last},
                                           Position{"Form1.Command7", "Line", Pick::First},
                                           Position{"Form2.Command1", "Line", Pick::First},
                                           Position{"Form2.Command2", "Circle", Pick::Middle},
                                           Position{"Form2.Command3", "BackColor", Pick::First},
                                           Position{"Form2.Command3", "Line", Pick::Last}),
                         [](const ::testing::TestParamInfo<Position>& info) {
                             std::string name;
                             for (const char* c = info.param.part; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             const Pick p = info.param.pick;
                             return name + "_" + info.param.kind + "_" +
                                    (p == Pick::First    ? "first"
                                     : p == Pick::Middle ? "middle"
                                                         : "last");
                         });

TEST(FaultInjection, TheLastPositionIsTheLastCallOfTheRun) {
    EXPECT_EQ(resolve({"Form2.Command3", "Line", Pick::Last}), reference().backend.callCount());
}

} // namespace
} // namespace lc
