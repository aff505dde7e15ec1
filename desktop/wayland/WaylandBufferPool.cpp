#include "WaylandBufferPool.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace lc {

WaylandBufferPool::WaylandBufferPool(wl_shm* shm, QSize size, std::size_t maxBytes)
    : shm_(shm), size_(size),
      bufferBytes_(std::size_t(size.width()) * 4 * std::size_t(size.height())), maxBytes_(maxBytes),
      maxSlots_(std::max<std::size_t>(2, bufferBytes_ ? maxBytes / bufferBytes_ : 2)) {}

WaylandBufferPool::~WaylandBufferPool() {
    for (const auto& b : buffers_)
        if (b)
            wl_buffer_destroy(b->buffer);
    if (pool_)
        wl_shm_pool_destroy(pool_);
    if (map_)
        munmap(map_, maxSlots_ * bufferBytes_);
    if (fd_ >= 0)
        close(fd_);
}

void WaylandBufferPool::fail(const char* call) {
    error_ = std::string(call) + ": " + std::strerror(errno);
}

// The file, its mapping and the compositor's pool, all at the bound's size
// from the start: the file's pages are only made as buffers are written, and
// the pool is never resized, since a compositor may still read a buffer
// through the old mapping while a resize moves it.
bool WaylandBufferPool::open() {
    fd_ = memfd_create("linecircle-figures", MFD_CLOEXEC);
    if (fd_ < 0) {
        fail("memfd_create");
        return false;
    }
    const std::size_t bytes = maxSlots_ * bufferBytes_;
    if (ftruncate(fd_, off_t(bytes)) < 0) {
        fail("ftruncate");
        return false;
    }
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED) {
        fail("mmap");
        return false;
    }
    map_ = static_cast<std::uint8_t*>(map);
    pool_ = wl_shm_create_pool(shm_, fd_, int(bytes));
    return true;
}

WaylandBufferPool::Buffer* WaylandBufferPool::freeBuffer() {
    for (const auto& b : buffers_)
        if (b && !b->busy)
            return b.get();
    return nullptr;
}

bool WaylandBufferPool::canGrow() const {
    return live_ < 2 || std::size_t(live_ + 1) <= maxSlots_;
}

bool WaylandBufferPool::releaseExpected() const {
    for (const auto& b : buffers_)
        if (b && b->busy && b.get() != newest_)
            return true;
    return false;
}

WaylandBufferPool::Buffer* WaylandBufferPool::makeBuffer() {
    static const wl_buffer_listener listener = {.release = &WaylandBufferPool::released};
    if (fd_ < 0 && !open())
        return nullptr;
    // A place of a trimmed buffer, else one more at the end of the file.
    std::size_t slot = 0;
    while (slot < buffers_.size() && buffers_[slot])
        ++slot;
    if (slot >= maxSlots_) {
        error_ = "the buffers' bound";
        return nullptr;
    }
    if (buffers_.size() <= slot)
        buffers_.resize(slot + 1);
    auto b = std::make_unique<Buffer>();
    b->slot = slot;
    b->data = map_ + slot * bufferBytes_;
    b->buffer = wl_shm_pool_create_buffer(pool_, int(slot * bufferBytes_), size_.width(),
                                          size_.height(), stride(), WL_SHM_FORMAT_ARGB8888);
    wl_buffer_add_listener(b->buffer, &listener, b.get());
    if (newest_) {
        std::memcpy(b->data, newest_->data, bufferBytes_);
        b->missed = newest_->missed;
    } else {
        b->missed = QRect(QPoint(0, 0), size_); // nothing shown yet: all of it
    }
    buffers_[slot] = std::move(b);
    ++live_;
    return buffers_[slot].get();
}

void WaylandBufferPool::shown(Buffer& shownBuffer, const QRect& figure) {
    for (const auto& b : buffers_)
        if (b)
            b->missed |= figure;
    shownBuffer.missed = QRect();
    shownBuffer.busy = true;
    newest_ = &shownBuffer;
}

std::size_t WaylandBufferPool::trim() {
    bool keptFree = newest_ && !newest_->busy;
    std::size_t returned = 0;
    for (auto& b : buffers_) {
        if (!b || b->busy || b.get() == newest_)
            continue;
        if (!keptFree) {
            keptFree = true;
            continue;
        }
        wl_buffer_destroy(b->buffer);
        // The pages go back to the system; the place reads as zeros until reused.
        if (fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                      off_t(b->slot * bufferBytes_), off_t(bufferBytes_)) < 0)
            madvise(b->data, bufferBytes_, MADV_REMOVE);
        b.reset();
        --live_;
        returned += bufferBytes_;
    }
    return returned;
}

void WaylandBufferPool::released(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}

} // namespace lc
