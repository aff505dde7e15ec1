#pragma once

#include <QRgb>

#include <array>
#include <cstdint>
#include <optional>

namespace lc {

// How a TrueColor visual lays out one pixel in an image sent to the display
// server, and the conversion of a window image's RGB32 rows into it. Channels
// narrower than 8 bits keep the top bits of the colour; wider ones repeat its
// bits, so 0xFF is the channel's top value and reading back returns the colour.
class PixelFormat {
public:
    struct Layout {
        std::uint32_t redMask = 0;
        std::uint32_t greenMask = 0;
        std::uint32_t blueMask = 0;
        int bitsPerPixel = 32; // 16 and 32 are served
        int scanlinePad = 32;  // bits each row is padded to
        bool msbFirst = false; // the server's byte order
    };

    // Nullopt where the layout cannot be served: a mask empty, not one run of
    // bits, wider than 16 bits, or overlapping another, or pixels of another size.
    static std::optional<PixelFormat> forLayout(const Layout& layout);

    int bytesPerPixel() const { return bytesPerPixel_; }
    // Bytes of one row of width pixels, padding included.
    int bytesPerRow(int width) const;
    // The RGB32 rows go out as they are (32-bit 8-8-8 in host order).
    bool sameAsImage() const { return sameAsImage_; }
    // One colour's pixel value.
    std::uint32_t pixel(QRgb color) const;
    // The value convertRow stores for a colour, read as one pixel in the
    // server's byte order: a fill in it leaves the very bits a row would, the
    // bits beyond the channels included (RGB32's top byte, sent as it is).
    std::uint32_t storedPixel(QRgb color) const { return sameAsImage_ ? color : pixel(color); }
    // Writes width RGB32 pixels in this format, then (padded) zeroes up to
    // bytesPerRow(width) bytes.
    void convertRow(const QRgb* in, int width, std::uint8_t* out, bool padded = true) const;

private:
    PixelFormat() = default;

    std::array<std::uint32_t, 256> red_{}, green_{}, blue_{};
    int bytesPerPixel_ = 4;
    int padBytes_ = 4;
    bool swap_ = false;
    bool sameAsImage_ = false;
};

} // namespace lc
