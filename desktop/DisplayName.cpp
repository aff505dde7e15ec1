#include "DisplayName.h"

#include "core/MessageText.h"
#include "desktop/Translations.h"

#include <cstdlib>

namespace lc {

namespace {
std::string& x11Name() {
    static std::string name;
    return name;
}
} // namespace

void setX11DisplayName(const std::string& name) {
    // Kept as shown: the name comes from the environment or the command line.
    x11Name() = name.empty() ? std::string() : quotedForMessage(name);
}

QString x11DisplayName() {
    if (x11Name().empty())
        return translated("Messages", "(DISPLAY is not set)");
    return QString::fromStdString(x11Name());
}

QString waylandDisplayName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return QString::fromStdString(quotedForMessage(name && *name ? name : "wayland-0"));
}

} // namespace lc
