// The protocol code wayland-scanner wrote, compiled as C++: each header first,
// whose extern declarations give the constants external linkage.
#include "fake-input-client-protocol.h"
#include "xdg-shell-client-protocol.h"

// The project compiles no C: the generated C files are built here as C++.
#include "fake-input-protocol.c" // NOLINT(bugprone-suspicious-include)
#include "xdg-shell-protocol.c"  // NOLINT(bugprone-suspicious-include)
