/*
 * Turns a visual's channel masks, pixel size, row padding and byte order into lookup tables, then
 * converts RGB32 rows with them. forLayout checks the layout once and fills a table per channel
 * with values already shifted into place, so a pixel is three lookups joined by OR. The row
 * functions rely on those checks and repeat none.
 */
#include "PixelFormat.h"

#include <bit>
#include <cstring>

namespace lc {

namespace {
struct Channel {
    int shift = 0;
    int bits = 0;
};

std::optional<Channel> channelOf(std::uint32_t mask) {
    if (mask == 0)
        return std::nullopt;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // 0xF800 gives shift 11 and 5 bits, and 0x1F matches; 0x5 has 2 bits but is not 3, so its gap
    // is refused. Testing the width first keeps a full mask from shifting by 32.
    if (bits > 16 || (mask >> shift) != (std::uint32_t(1) << bits) - 1)
        return std::nullopt;
    return Channel{shift, bits};
}

// An 8-bit value widened or narrowed to bits, its bit pattern repeated.
std::uint32_t scaled(std::uint32_t v, int bits) {
    if (bits <= 8)
        return v >> (8 - bits);
    std::uint32_t out = 0;
    int filled = 0;
    // For 10 bits, 0x80 becomes 0x8080 after two rounds, then loses 6 bits to give 0x202.
    while (filled < bits) {
        out = (out << 8) | v;
        filled += 8;
    }
    return out >> (filled - bits);
}

bool littleEndianHost() {
    return std::endian::native == std::endian::little;
}
} // namespace

std::optional<PixelFormat> PixelFormat::forLayout(const Layout& l) {
    const auto r = channelOf(l.redMask), g = channelOf(l.greenMask), b = channelOf(l.blueMask);
    if (!r || !g || !b || (l.bitsPerPixel != 16 && l.bitsPerPixel != 32))
        return std::nullopt;
    if ((l.redMask & l.greenMask) || (l.redMask & l.blueMask) || (l.greenMask & l.blueMask))
        return std::nullopt;
    const int bpp = l.bitsPerPixel;
    // A shift by 32 would be undefined, hence the size test first.
    if (bpp < 32 && ((l.redMask | l.greenMask | l.blueMask) >> bpp) != 0)
        return std::nullopt;
    if (l.scanlinePad < 8 || l.scanlinePad % 8 != 0)
        return std::nullopt;
    PixelFormat f;
    f.bytesPerPixel_ = bpp / 8;
    f.padBytes_ = l.scanlinePad / 8;
    // Equal flags mean opposite byte orders: an MSB-first server and a little-endian host, or the
    // reverse.
    f.swap_ = l.msbFirst == littleEndianHost();
    for (std::uint32_t v = 0; v < 256; ++v) {
        f.red_[v] = scaled(v, r->bits) << r->shift;
        f.green_[v] = scaled(v, g->bits) << g->shift;
        f.blue_[v] = scaled(v, b->bits) << b->shift;
    }
    f.sameAsImage_ = bpp == 32 && !f.swap_ && l.redMask == 0xFF0000 && l.greenMask == 0xFF00 &&
                     l.blueMask == 0xFF;
    return f;
}

int PixelFormat::bytesPerRow(int width) const {
    const int bytes = width * bytesPerPixel_;
    // Three 2-byte pixels padded to 4 bytes: (6 + 3) / 4 * 4 = 8.
    return (bytes + padBytes_ - 1) / padBytes_ * padBytes_;
}

std::uint32_t PixelFormat::pixel(QRgb c) const {
    return red_[qRed(c)] | green_[qGreen(c)] | blue_[qBlue(c)];
}

void PixelFormat::convertRow(const QRgb* in, int width, std::uint8_t* out, bool padded) const {
    const int bytes = width * bytesPerPixel_;
    if (sameAsImage_) {
        std::memcpy(out, in, std::size_t(bytes));
    } else if (bytesPerPixel_ == 4) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = pixel(in[x]);
            if (swap_)
                p = __builtin_bswap32(p);
            std::memcpy(out + std::size_t(x) * 4, &p, 4);
        }
    } else {
        for (int x = 0; x < width; ++x) {
            std::uint16_t p = std::uint16_t(pixel(in[x]));
            if (swap_)
                p = __builtin_bswap16(p);
            std::memcpy(out + std::size_t(x) * 2, &p, 2);
        }
    }
    // Unpadded, the bytes after the row stay untouched, as putShared needs when it writes inside a
    // wider image.
    if (padded)
        std::memset(out + bytes, 0, std::size_t(bytesPerRow(width) - bytes));
}

} // namespace lc
