#pragma once

#include <QString>

#include <string>

namespace lc {

// The X display the program uses (empty: $DISPLAY unset), given before the
// toolkit connects; messages name it from then on.
void setX11DisplayName(const std::string& name);
// The X display as messages show it: quoted, escaped and cut short, or
// "(DISPLAY is not set)" in the user's language where it has no name.
QString x11DisplayName();
// The Wayland compositor's socket as messages show it: $WAYLAND_DISPLAY, else
// the socket libwayland falls back to, as the toolkit connected to it.
QString waylandDisplayName();

} // namespace lc
