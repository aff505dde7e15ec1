#include "X11LostDisplay.h"

#include "desktop/ProgramExit.h"

#include <cstdio>
#include <cstdlib>

namespace lc {

namespace {
std::string& displayName() {
    static std::string name;
    return name;
}
} // namespace

void setX11DisplayName(std::string name) {
    displayName() = std::move(name);
}

const char* x11DisplayName() {
    const std::string& name = displayName();
    return name.empty() ? "(DISPLAY is not set)" : name.c_str();
}

void endOnLostX11Display() {
    std::fprintf(stderr, "linecircle: lost the connection to the X display %s\n", x11DisplayName());
    std::fflush(stderr);
    // No unwinding and no destructors: the toolkit's would talk to the dead server.
    std::_Exit(ExitLostDisplay);
}

} // namespace lc
