#include "X11SharedImage.h"

#include "desktop/x11/X11Connection.h"

#include <QImage>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lc {

std::unique_ptr<X11SharedImage> X11SharedImage::attach(const X11Connection& connection,
                                                       QSize size) {
    xcb_connection_t* c = connection.xcb();
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present || size.isEmpty())
        return nullptr;
    const std::size_t bytes =
        std::size_t(connection.format().bytesPerRow(size.width())) * std::size_t(size.height());
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* memory = shmat(id, nullptr, 0);
    // shmat's failure value, (void*)-1, compared without making a pointer of it.
    const bool mapped = reinterpret_cast<std::intptr_t>(memory) != -1;
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    xcb_generic_error_t* error =
        mapped ? xcb_request_check(c, xcb_shm_attach_checked(c, segment, std::uint32_t(id), 1))
               : nullptr;
    shmctl(id, IPC_RMID, nullptr);
    if (!mapped)
        return nullptr;
    if (error) { // a display on another machine
        std::free(error);
        shmdt(memory);
        return nullptr;
    }
    return std::unique_ptr<X11SharedImage>(new X11SharedImage(
        connection, static_cast<std::uint8_t*>(memory), segment, size, shm->major_opcode));
}

X11SharedImage::X11SharedImage(const X11Connection& connection, std::uint8_t* memory,
                               std::uint32_t segment, QSize size, std::uint8_t opcode)
    : format_(connection.format()), window_(connection.window()), gc_(connection.gc()),
      depth_(connection.depth()), memory_(memory), segment_(segment), size_(size), opcode_(opcode) {
}

// The server detaches the segment when its connection closes.
X11SharedImage::~X11SharedImage() {
    shmdt(memory_);
}

namespace {
constexpr std::size_t CacheLine = 64;
constexpr int PixelsPerLine = int(CacheLine / sizeof(std::uint32_t));

// A row of pixels into the shared segment, leaving alone the segment's cache
// lines whose pixels did not change, so that the server's cached copy of them
// stays valid (figures often repeat pixels); the row's part in a line with any
// change is written whole, which takes the line from the server's cache no
// more than one pixel would. A whole line is compared with no branch within,
// which the compiler makes a few vector instructions.
void copyChanged(const std::uint32_t* from, std::uint32_t* to, int width) {
    int x = 0;
    while (x < width) {
        const auto offset = reinterpret_cast<std::uintptr_t>(to + x) % CacheLine;
        const int part = std::min(width - x, PixelsPerLine - int(offset / sizeof(std::uint32_t)));
        std::uint32_t differs = 0;
        if (part == PixelsPerLine) {
            for (int i = 0; i < PixelsPerLine; ++i)
                differs |= to[x + i] ^ from[x + i];
        } else {
            for (int i = 0; i < part; ++i)
                differs |= to[x + i] ^ from[x + i];
        }
        if (differs != 0)
            std::memcpy(to + x, from + x, std::size_t(part) * sizeof(std::uint32_t));
        x += part;
    }
}
} // namespace

void X11SharedImage::put(const QImage& image, const QRect& rect,
                         std::vector<std::uint8_t>& requests) {
    const std::size_t stride = std::size_t(image.bytesPerLine());
    const std::size_t sharedStride = std::size_t(format_.bytesPerRow(size_.width()));
    const std::uint8_t* in =
        image.constBits() + std::size_t(rect.top()) * stride + std::size_t(rect.left()) * 4;
    std::uint8_t* out = memory_ + std::size_t(rect.top()) * sharedStride +
                        std::size_t(rect.left()) * std::size_t(format_.bytesPerPixel());
    const int width = rect.width();
    if (format_.sameAsImage()) {
        for (int r = 0; r < rect.height(); ++r, in += stride, out += sharedStride)
            copyChanged(reinterpret_cast<const std::uint32_t*>(in),
                        reinterpret_cast<std::uint32_t*>(out), width);
    } else {
        for (int r = 0; r < rect.height(); ++r, in += stride, out += sharedStride)
            format_.convertRow(reinterpret_cast<const QRgb*>(in), width, out, false);
    }
    xcb_shm_put_image_request_t request{};
    request.major_opcode = opcode_;
    request.minor_opcode = XCB_SHM_PUT_IMAGE;
    request.length = sizeof request / 4;
    request.drawable = window_;
    request.gc = gc_;
    request.total_width = std::uint16_t(size_.width());
    request.total_height = std::uint16_t(size_.height());
    request.src_x = std::uint16_t(rect.left());
    request.src_y = std::uint16_t(rect.top());
    request.src_width = std::uint16_t(rect.width());
    request.src_height = std::uint16_t(rect.height());
    request.dst_x = std::int16_t(rect.left());
    request.dst_y = std::int16_t(rect.top());
    request.depth = depth_;
    request.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
    request.shmseg = segment_;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&request);
    requests.insert(requests.end(), bytes, bytes + sizeof request);
}

} // namespace lc
