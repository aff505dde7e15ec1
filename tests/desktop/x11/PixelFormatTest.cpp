/*
 * Checks how PixelFormat turns window image pixels into the bytes an X server reads, for layouts
 * given by channel masks, pixel size, row padding and byte order. The parameterized test converts
 * one pixel at a time and compares it with bytes written out beforehand, then builds from those
 * same bytes the value a fill must use, so that images and fills give one colour. The other tests
 * cover which layout goes out unconverted, which are refused, and what fills the padding of a row.
 */
#include "desktop/x11/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace lc {
namespace {

using Layout = PixelFormat::Layout;

constexpr Layout Rgb888{0xFF0000, 0x00FF00, 0x0000FF, 32, 32, false};
constexpr Layout Bgr888{0x0000FF, 0x00FF00, 0xFF0000, 32, 32, false};
constexpr Layout Rgb565{0xF800, 0x07E0, 0x001F, 16, 32, false};
constexpr Layout Bgr565{0x001F, 0x07E0, 0xF800, 16, 32, false};
constexpr Layout Rgb101010{0x3FF00000, 0x000FFC00, 0x000003FF, 32, 32, false};
constexpr Layout Bgr101010{0x000003FF, 0x000FFC00, 0x3FF00000, 32, 32, false};
constexpr Layout Rgb888Msb{0xFF0000, 0x00FF00, 0x0000FF, 32, 32, true};
constexpr Layout Rgb565Msb{0xF800, 0x07E0, 0x001F, 16, 32, true};

struct Case {
    const char* name;
    Layout layout;
    QRgb color;
    std::vector<std::uint8_t> bytes; // one pixel as the server reads it
    // GoogleTest finds this by its signature and prints the case's name in a failure instead of
    // the raw bytes of the struct.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class PixelConversion : public ::testing::TestWithParam<Case> {};

// Pixel values worked out by hand from the masks: narrow channels keep the
// top bits, 10-bit ones repeat the top two (0xF0 -> 0x3C3, 0x80 -> 0x202).
TEST_P(PixelConversion, OnePixelComesOutAsTheServerReadsIt) {
    const Case& c = GetParam();
    const auto format = PixelFormat::forLayout(c.layout);
    ASSERT_TRUE(format);
    // Starts as 0xAA so that a byte convertRow leaves unwritten cannot pass for a zero.
    std::vector<std::uint8_t> out(std::size_t(format->bytesPerRow(1)), 0xAA);
    format->convertRow(&c.color, 1, out.data());
    // A 16-bit pixel takes two of the row's four bytes; the padding is cut off here and has a test
    // of its own below.
    out.resize(c.bytes.size());
    EXPECT_EQ(out, c.bytes);
    EXPECT_EQ(format->bytesPerRow(1), 4) << "rows are padded to 32 bits";
    // A fill's pixel: the same bytes read as one value in the server's order.
    std::uint32_t stored = 0;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        // With the most significant byte first, byte 0 takes the highest place, so {0x00, 0x1F}
        // gives 0x001F; otherwise it takes the lowest, so {0x9E, 0xF7} gives 0xF79E.
        const std::size_t place = c.layout.msbFirst ? c.bytes.size() - 1 - i : i;
        stored |= std::uint32_t(c.bytes[i]) << (8 * place);
    }
    EXPECT_EQ(format->storedPixel(c.color), stored) << std::hex << format->storedPixel(c.color);
}

// Rgb888 keeps the colour's top byte, 0xFF, since its pixels go out as they are; Bgr888 leaves the
// bits outside its masks zero. In Rgb565Background 0xF0 becomes 0x1E in five bits and 0x3C in six:
// 0xF000 | 0x0780 | 0x001E = 0xF79E, sent low byte first.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelConversion,
    ::testing::Values(
        Case{"Rgb888Background", Rgb888, 0xFFF0F0F0, {0xF0, 0xF0, 0xF0, 0xFF}},
        Case{"Rgb888Green", Rgb888, 0xFF008000, {0x00, 0x80, 0x00, 0xFF}},
        Case{"Bgr888Navy", Bgr888, 0xFF000080, {0x00, 0x00, 0x80, 0x00}},
        Case{"Rgb565Background", Rgb565, 0xFFF0F0F0, {0x9E, 0xF7}},
        Case{"Rgb565Blue", Rgb565, 0xFF0000FF, {0x1F, 0x00}},
        Case{"Rgb565Green", Rgb565, 0xFF008000, {0x00, 0x04}},
        Case{"Bgr565Red", Bgr565, 0xFFFF0000, {0x1F, 0x00}},
        Case{"Rgb101010Background", Rgb101010, 0xFFF0F0F0, {0xC3, 0x0F, 0x3F, 0x3C}},
        Case{"Rgb101010White", Rgb101010, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x3F}},
        Case{"Rgb101010Green", Rgb101010, 0xFF008000, {0x00, 0x08, 0x08, 0x00}},
        Case{"Bgr101010Red", Bgr101010, 0xFFFF0000, {0xFF, 0x03, 0x00, 0x00}},
        Case{"Rgb888MostSignificantFirst", Rgb888Msb, 0xFF123456, {0x00, 0x12, 0x34, 0x56}},
        Case{"Rgb565MostSignificantFirst", Rgb565Msb, 0xFF0000FF, {0x00, 0x1F}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelFormat, OnlyTheWindowImagesOwnLayoutGoesOutUnconverted) {
    EXPECT_TRUE(PixelFormat::forLayout(Rgb888)->sameAsImage());
    // Rgb888Msb has the same masks as Rgb888 and differs only in byte order, so comparing masks
    // alone would wrongly skip its conversion.
    for (const Layout& l : {Bgr888, Rgb565, Rgb101010, Rgb888Msb})
        EXPECT_FALSE(PixelFormat::forLayout(l)->sameAsImage());
}

TEST(PixelFormat, LayoutsThatCannotBeMappedAreRefused) {
    const Layout refused[] = {
        {0, 0x00FF00, 0x0000FF, 32, 32, false},        // a channel without bits
        {0xF0F000, 0x000F00, 0x0000FF, 32, 32, false}, // bits not in one run
        {0xFF0000, 0xFFFF00, 0x0000FF, 32, 32, false}, // channels overlap
        {0xFFFFF, 0xF00000, 0xF000000, 32, 32, false}, // 20 bits in a channel
        {0xFF0000, 0x00FF00, 0x0000FF, 24, 32, false}, // three bytes a pixel
        {0xF800, 0x07E0, 0x1F, 8, 8, false},           // masks past the pixel
        {0x70000, 0x7E0, 0x1F, 16, 32, false},         // past 16 bits
    };
    for (const Layout& l : refused)
        EXPECT_FALSE(PixelFormat::forLayout(l))
            << std::hex << l.redMask << " " << l.greenMask << " " << l.blueMask;
}

TEST(PixelFormat, RowsArePaddedWithZeroes) {
    const auto format = PixelFormat::forLayout(Rgb565);
    const QRgb row[3] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    std::vector<std::uint8_t> out(std::size_t(format->bytesPerRow(3)), 0xAA);
    // Three pixels of two bytes make 6, rounded up to 8; the last two bytes start as 0xAA and must
    // come out as zero.
    ASSERT_EQ(out.size(), 8u);
    format->convertRow(row, 3, out.data());
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0x1F, 0, 0x1F, 0, 0x1F, 0, 0, 0}));
}

} // namespace
} // namespace lc
