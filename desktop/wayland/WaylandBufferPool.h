#pragma once

#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_buffer;
struct wl_shm;
struct wl_shm_pool;

namespace lc {

// The buffers of one surface, all of one size, in one memory file shared with
// the compositor through one wl_shm_pool. File and pool are made at the
// bound's size; the file's pages are made only as buffers are written.
//
// Lifetimes: a buffer is busy from shown() until the compositor releases it,
// and is never written or destroyed while busy. trim() destroys free buffers
// beyond one and punches their pages out of the file, so that the memory
// returns to the system (ours and the compositor's mapping alike); their
// places in the file are reused by later buffers. The file is mapped once,
// so a buffer's pixels never move while it lives.
//
// Damage: each buffer keeps the bounding rectangle of the figures shown in
// other buffers since it was last shown, which it must get before it is
// shown again.
//
// Release events arrive on whatever queue the caller set for the pool's
// wl_shm (the pool's proxies inherit it); the caller dispatches that queue.
class WaylandBufferPool {
public:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint8_t* data = nullptr;
        bool busy = false;
        QRect missed; // to copy before it shows again
        std::size_t slot = 0;
    };

    // shm: bound by the caller, on its queue; maxBytes: the most all buffers
    // may take together (never fewer than two buffers).
    WaylandBufferPool(wl_shm* shm, QSize size, std::size_t maxBytes);
    ~WaylandBufferPool();
    WaylandBufferPool(const WaylandBufferPool&) = delete;
    WaylandBufferPool& operator=(const WaylandBufferPool&) = delete;

    // A buffer the compositor does not hold, among those known released; nullptr if none.
    Buffer* freeBuffer();
    // Whether another buffer fits within the bound.
    bool canGrow() const;
    // A new buffer, a copy of the newest one (blank if none), so that it
    // misses what the newest misses; nullptr if the memory could not be had
    // (error() says why).
    Buffer* makeBuffer();
    // b holds the newest picture, the figure (pixels of the whole buffer)
    // included, and goes to the compositor: the others miss the figure.
    void shown(Buffer& b, const QRect& figure);
    // Gives back every free buffer but one (the newest kept whatever it is);
    // how many bytes were returned.
    std::size_t trim();

    int bufferCount() const { return live_; }
    std::size_t bytes() const { return std::size_t(live_) * bufferBytes_; }
    // Any buffer the compositor holds that it will give back: one it holds
    // besides the newest (which it may keep as long as it shows it).
    bool releaseExpected() const;
    const std::string& error() const { return error_; }
    QSize size() const { return size_; }
    int stride() const { return size_.width() * 4; }

private:
    bool open();
    void fail(const char* call);
    static void released(void* data, wl_buffer* buffer);

    wl_shm* shm_;
    QSize size_;
    std::size_t bufferBytes_, maxBytes_;
    int fd_ = -1;
    wl_shm_pool* pool_ = nullptr;
    std::uint8_t* map_ = nullptr;
    std::size_t maxSlots_;                         // mapped
    std::size_t slots_ = 0;                        // of the file and pool, each bufferBytes_
    std::vector<std::unique_ptr<Buffer>> buffers_; // by slot; null where trimmed
    int live_ = 0;
    Buffer* newest_ = nullptr;
    std::string error_;
};

} // namespace lc
