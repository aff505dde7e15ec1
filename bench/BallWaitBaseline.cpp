// Baseline for the rolling ball: its 1000 waits of 500000 overflow-checked
// additions alone, each stored. Prints the seconds they took.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
volatile std::int32_t counter;

void wait(std::int32_t n) {
    counter = 1;
    do {
        std::int32_t next;
        if (__builtin_add_overflow(counter, 1, &next))
            std::abort();
        counter = next;
    } while (counter <= n);
}
} // namespace

int main() {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        wait(500000);
    const auto t1 = std::chrono::steady_clock::now();
    std::printf("%.6f\n", std::chrono::duration<double>(t1 - t0).count());
    return 0;
}
