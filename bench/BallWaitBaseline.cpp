// Baseline for the rolling ball: its 1000 waits of 500000 overflow-checked
// additions alone, each stored. Prints the seconds they took.
#include "BallWait.h"

#include <chrono>
#include <cstdio>

int main() {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        bench::BallWait(500000);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%.6f\n", std::chrono::duration<double>(t1 - t0).count());
    return 0;
}
