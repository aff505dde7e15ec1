#include "WaylandSocketProbe.h"

#include <QByteArray>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lc {

static_assert(WaylandSocketProbe::MaxPath + 1 == sizeof(sockaddr_un::sun_path));

WaylandSocketProbe::Result WaylandSocketProbe::probe(std::string& path) {
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return Result::Usable;
    std::string name = qgetenv("WAYLAND_DISPLAY").toStdString();
    if (name.empty())
        name = "wayland-0";
    path = name;
    if (name.front() != '/') {
        const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
        if (!folder.startsWith('/'))
            return Result::NoRuntimeFolder;
        path = folder.toStdString() + "/" + name;
    }
    if (path.size() > MaxPath)
        return Result::TooLong;
    // A connection made and closed at once: the compositor sees a client
    // that went before it asked for anything.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Result::Usable; // the toolkit's own attempt says what is wrong
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int failure = 0;
    while (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR)
            continue;
        failure = errno;
        break;
    }
    close(fd);
    switch (failure) {
    case 0:
        return Result::Usable;
    case EACCES:
    case EPERM:
        return Result::PermissionDenied;
    case ENOENT:
    case ECONNREFUSED:
    case ENOTDIR:
    case ENOTSOCK:
        return Result::NoCompositor;
    default:
        return Result::Usable; // the toolkit's own attempt says what is wrong
    }
}

} // namespace lc
