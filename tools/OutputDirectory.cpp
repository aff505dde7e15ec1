#include "OutputDirectory.h"

#include "core/MessageText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace lc::trace {

namespace {

std::string reason(int error) {
    return std::generic_category().message(error);
}

// Every byte, through short writes and interruptions.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

} // namespace

std::string OutputDirectory::shown() const {
    return quotedForMessage(path_);
}

// Beside the final name, so that the rename stays on one file system; created
// anew (never an existing file or link) with the usual permissions under umask.
int OutputDirectory::createTemporary(const std::string& name, std::string& tmpPath) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpPath = path_ + "/." + name + "." + std::to_string(::getpid()) + "." +
                  std::to_string(attempt) + ".tmp";
        const int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool OutputDirectory::prepare(std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
    if (ec) {
        error = "cannot create the directory " + shown() + ": " + ec.message();
        return false;
    }
    // Only making a file tells for sure: permissions, a read-only mount, no inodes.
    std::string probe;
    const int fd = createTemporary("probe", probe);
    if (fd < 0) {
        error = "cannot write files in the directory " + shown() + ": " + reason(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

bool OutputDirectory::write(const std::string& name, std::string_view bytes,
                            std::string& error) const {
    std::string tmpPath;
    const int fd = createTemporary(name, tmpPath);
    if (fd < 0) {
        error = "cannot write " + name + " in " + shown() + ": " + reason(errno);
        return false;
    }
    // Synced before it is closed: some file systems report a full disk only then.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(tmpPath.c_str(), (path_ + "/" + name).c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(tmpPath.c_str());
        error = "cannot write " + name + " in " + shown() + ": " + reason(failure);
    }
    return ok;
}

} // namespace lc::trace
