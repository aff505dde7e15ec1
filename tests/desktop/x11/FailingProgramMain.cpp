// The program with one call into a window made to fail, for the tests of how a
// run-time error reaches the user: linecircle-failing N [Qt options], where the
// N-th call (from 1) fails.
#include "app/Project.h"
#include "desktop/Program.h"
#include "runtime/Runtime.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long long n = argc > 1 ? std::strtoull(argv[1], &end, 10) : 0;
    if (n == 0 || *end != '\0') {
        std::fprintf(stderr, "usage: linecircle-failing N (the call to fail, from 1)\n");
        return 64;
    }
    std::vector<char*> rest{argv[0]};
    rest.insert(rest.end(), argv + 2, argv + argc);
    rest.push_back(nullptr);
    // The failing call is the run time's own: counted where every call into a
    // window passes, as the trace tool's --fail-at counts it.
    return lc::runOnDesktop(argc - 1, rest.data(), lc::Project(),
                            [n](const lc::ProjectDescription& project, lc::Backend& backend) {
                                return std::make_unique<lc::Runtime>(project, backend, n);
                            });
}
