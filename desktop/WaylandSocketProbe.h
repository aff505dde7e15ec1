#pragma once

#include <string>

namespace lc {

// A look at the Wayland socket before the toolkit connects to it, found as
// libwayland finds it ($WAYLAND_DISPLAY, else wayland-0, in $XDG_RUNTIME_DIR
// unless absolute): libwayland prints lines of its own, the name raw, where
// the path cannot be a socket's, and the toolkit says only that its platform
// could not start.
class WaylandSocketProbe {
public:
    enum class Result {
        Usable,
        NoRuntimeFolder,  // a name in the runtime folder, and XDG_RUNTIME_DIR names none
        TooLong,          // longer than a socket's path can be
        PermissionDenied, // the socket or a folder on its way is not ours to open
        NoCompositor,     // nothing listens there
    };
    // The longest path of a socket (sockaddr_un's sun_path, less its end).
    static constexpr std::size_t MaxPath = 107;

    // Where WAYLAND_SOCKET hands the toolkit a connection, Usable at once.
    // path: the socket's path as libwayland makes it (or the name alone).
    static Result probe(std::string& path);
};

} // namespace lc
