// The xdg-shell interfaces wayland-scanner wrote, compiled as C++: its header
// first, whose extern declarations give the constants external linkage.
#include "xdg-shell-client-protocol.h"

#include "xdg-shell-protocol.c"
