#pragma once

#include <map>
#include <optional>
#include <string>

namespace lc::test {

// The environment of a client of one compositor alone: its socket in its
// runtime folder, no X display, the toolkit's own platform choice, and no
// window decorations, so that the client areas stand out against the output
// (the windows take the palette's window colour, and decorations would too),
// where they are found.
inline std::map<std::string, std::optional<std::string>>
waylandClientEnvironment(const std::string& runtimeDir, const std::string& socket) {
    return {{"DISPLAY", std::nullopt},
            {"XDG_RUNTIME_DIR", runtimeDir},
            {"WAYLAND_DISPLAY", socket},
            {"QT_WAYLAND_DISABLE_WINDOWDECORATION", "1"},
            {"QT_QPA_PLATFORM", std::nullopt}};
}

} // namespace lc::test
