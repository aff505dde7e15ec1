// The xdg-shell interfaces wayland-scanner wrote, compiled as C++: its header
// first, whose extern declarations give the constants external linkage.
#include "xdg-shell-client-protocol.h"

// The project compiles no C: the generated C file is built here as C++.
#include "xdg-shell-protocol.c" // NOLINT(bugprone-suspicious-include)
