// Micro-benchmarks of the headless surface: the cost of drawing alone.
#include "core/Flags.h"
#include "surface/Surface.h"

#include <benchmark/benchmark.h>

namespace {

// The forms' size at 15 twips a pixel; callers pass 2 or 3, the pen widths of Form1 and Form2.
lc::Surface makeSurface(int drawWidth) {
    return lc::Surface(
        lc::TwipMapping(15.0, 1.0), QSize(333, 258),
        lc::Surface::Pens{lc::Color::fromRgb(0, 0, 255), lc::DefaultBackColor, drawWidth});
}

void SweepLine(benchmark::State& state) {
    lc::Surface s = makeSurface(2);
    int i = 0;
    for (auto _ : state) {
        // x runs from 1 to 4994, then 0, so successive lines cross the surface as a sweep does.
        const float x = float(++i % 4995);
        benchmark::DoNotOptimize(
            s.Line(lc::Flag::StartGiven | lc::Flag::ColorGiven, x, 0, x, 3870, s.backColor()));
    }
}
BENCHMARK(SweepLine);

// Starts at x = -1735, left of the surface, so part of the line falls outside it.
void Diagonal(benchmark::State& state) {
    lc::Surface s = makeSurface(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Line(lc::Flag::StartGiven, -1735, 0, 200, 3870, {}));
}
BENCHMARK(Diagonal);

// Radius 150 twips is 10 pixels, the ball's size.
void BallCircle(benchmark::State& state) {
    lc::Surface s = makeSurface(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.Circle(lc::Flag::ColorGiven, 2500, 1935, 150, lc::Color::fromRgb(0, 128, 0)));
}
BENCHMARK(BallCircle);

// Radius 1950 exceeds the centre's 1935, so the circle passes the top and bottom edges by 15
// twips, one pixel.
void LargeCircle(benchmark::State& state) {
    lc::Surface s = makeSurface(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.Circle(lc::Flag::ColorGiven, 2500, 1935, 1950, lc::Color::fromRgb(255, 0, 0)));
}
BENCHMARK(LargeCircle);

// 4995 x 3870 twips is 333 x 258 pixels, so the box spans the whole surface.
void FilledBox(benchmark::State& state) {
    lc::Surface s = makeSurface(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.Line(lc::Flag::StartGiven | lc::Flag::ColorGiven | lc::Flag::FilledBox, 0, 0, 4995,
                   3870, s.backColor()));
}
BENCHMARK(FilledBox);

} // namespace

BENCHMARK_MAIN();
