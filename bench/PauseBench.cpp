// The time of a counting wait grows in proportion to its count: the per-step
// time stays flat from 1e4 to 1e7 steps, so no step is folded or skipped.
#include "app/Form1.h"
#include "app/Project.h"
#include "patterns/Form1Patterns.h"
#include "runtime/HeadlessBackend.h"
#include "runtime/Runtime.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

void reportSteps(benchmark::State& state, std::int64_t steps) {
    state.SetComplexityN(steps);
    state.counters["per_step"] =
        benchmark::Counter(double(steps) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Form1's public Pause, as the ball's rightward sweep calls it.
void Pause(benchmark::State& state) {
    lc::HeadlessBackend backend;
    backend.setKeepLog(false);
    lc::Runtime runtime(lc::Project(), backend);
    if (!runtime.startUp()) {
        state.SkipWithError("start-up failed");
        return;
    }
    auto& form1 = static_cast<lc::Form1&>(runtime.formObject("Form1"));
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        std::int32_t count = n;
        benchmark::DoNotOptimize(form1.Pause(count));
    }
    if (form1.state().DelayCounter != n + 1)
        state.SkipWithError("DelayCounter not left one above the count");
    reportSteps(state, n);
}

// The inline wait of the leftward sweep.
void InlinePause(benchmark::State& state) {
    lc::Form1State record;
    const auto n = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        lc::countingWait(record, n);
        benchmark::ClobberMemory();
    }
    reportSteps(state, n);
}

BENCHMARK(Pause)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Complexity(benchmark::oN);
BENCHMARK(InlinePause)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
