#include "StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace lc {

namespace {
// Constant-initialised: set before any constructor runs.
bool closed[3] = {false, false, false};
} // namespace

void openClosedStandardDescriptors() {
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, since those below it are open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened < 0)
            continue;
        if (opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        closed[fd] = true;
    }
}

bool closedAtStart(int fd) {
    return fd >= 0 && fd < 3 && closed[fd];
}

} // namespace lc
