// PolyFillRectangle requests as they go on the wire, worked out by hand from
// the X protocol (opcode 70, a pad byte, the length in 4-byte units, the
// drawable, the GC, then x, y, width and height of each rectangle), in this
// machine's byte order, little-endian. No server needed.
#include "desktop/x11/PolyFillWriter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <vector>

namespace lc {
namespace {

static_assert(std::endian::native == std::endian::little, "the bytes below are little-endian");

constexpr std::uint32_t Drawable = 0x01020304;
constexpr std::uint32_t Gc = 0x0A0B0C0D;

using Bytes = std::vector<std::uint8_t>;

// A request's fixed part: 12 bytes.
Bytes header(std::uint16_t length) {
    return {70,
            0,
            std::uint8_t(length & 0xFF),
            std::uint8_t(length >> 8),
            0x04,
            0x03,
            0x02,
            0x01,
            0x0D,
            0x0C,
            0x0B,
            0x0A};
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct WriterCase {
    const char* name;
    std::size_t maxRequestBytes;
    std::vector<QRect> rects;
    int requests;
    Bytes bytes;
    friend void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }
};

class PolyFillWriterCases : public ::testing::TestWithParam<WriterCase> {};

TEST_P(PolyFillWriterCases, WritesTheRequestsByteForByte) {
    const WriterCase& c = GetParam();
    Bytes out = {0xEE, 0xEE, 0xEE, 0xEE}; // what was there before stays
    PolyFillWriter writer(Drawable, Gc, c.maxRequestBytes);
    writer.open(out);
    for (const QRect& r : c.rects)
        writer.add(r);
    EXPECT_EQ(writer.close(), c.requests);
    EXPECT_EQ(out, Bytes({0xEE, 0xEE, 0xEE, 0xEE}) + c.bytes);
}

const Bytes Rect1234 = {1, 0, 2, 0, 3, 0, 4, 0};         // x 1, y 2, 3 by 4
const Bytes RectNeg = {0xFB, 0xFF, 0, 1, 0x10, 0, 1, 0}; // x -5, y 256, 16 by 1
const Bytes Rect0011 = {0, 0, 0, 0, 1, 0, 1, 0};         // x 0, y 0, 1 by 1

INSTANTIATE_TEST_SUITE_P(
    Batches, PolyFillWriterCases,
    ::testing::Values(
        WriterCase{.name = "One",
                   .maxRequestBytes = 4 * 65535,
                   .rects = {QRect(1, 2, 3, 4)},
                   .requests = 1,
                   .bytes = header(5) + Rect1234},
        WriterCase{.name = "NegativeAndWide",
                   .maxRequestBytes = 4 * 65535,
                   .rects = {QRect(1, 2, 3, 4), QRect(-5, 256, 16, 1)},
                   .requests = 1,
                   .bytes = header(7) + Rect1234 + RectNeg},
        // 28 bytes hold two rectangles: two fill it, the third opens another.
        WriterCase{.name = "AtTheBound",
                   .maxRequestBytes = 28,
                   .rects = {QRect(1, 2, 3, 4), QRect(-5, 256, 16, 1)},
                   .requests = 1,
                   .bytes = header(7) + Rect1234 + RectNeg},
        WriterCase{.name = "SplitAtTheBound",
                   .maxRequestBytes = 28,
                   .rects = {QRect(1, 2, 3, 4), QRect(-5, 256, 16, 1), QRect(0, 0, 1, 1)},
                   .requests = 2,
                   .bytes = header(7) + Rect1234 + RectNeg + header(5) + Rect0011},
        // A bound not a whole number of rectangles: what is left over is not used.
        WriterCase{.name = "BoundBetweenRectangles",
                   .maxRequestBytes = 27,
                   .rects = {QRect(1, 2, 3, 4), QRect(0, 0, 1, 1)},
                   .requests = 2,
                   .bytes = header(5) + Rect1234 + header(5) + Rect0011},
        WriterCase{.name = "ZeroSizeSkipped",
                   .maxRequestBytes = 28,
                   .rects = {QRect(7, 7, 0, 5), QRect(1, 2, 3, 4), QRect(7, 7, 5, 0),
                             QRect(0, 0, 1, 1), QRect()},
                   .requests = 1,
                   .bytes = header(7) + Rect1234 + Rect0011},
        WriterCase{.name = "OnlyZeroSize",
                   .maxRequestBytes = 28,
                   .rects = {QRect(7, 7, 0, 5), QRect()},
                   .requests = 0,
                   .bytes = {}},
        WriterCase{
            .name = "None", .maxRequestBytes = 28, .rects = {}, .requests = 0, .bytes = {}}));

// A server that takes longer requests (BIG-REQUESTS) still gets no more than
// the 16-bit length field can say: 65535 units, 32766 rectangles.
TEST(PolyFillWriter, KeepsToTheLengthFieldsBound) {
    Bytes out;
    PolyFillWriter writer(Drawable, Gc, std::size_t{1} << 24);
    writer.open(out);
    for (int i = 0; i < 32767; ++i)
        writer.add(QRect(0, 0, 1, 1));
    EXPECT_EQ(writer.close(), 2);
    ASSERT_EQ(out.size(), 12 + 32766 * 8 + 12 + 8u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), header(65535));
    EXPECT_EQ(Bytes(out.begin() + 12 + 32766 * 8, out.begin() + 12 + 32766 * 8 + 12), header(5));
}

} // namespace
} // namespace lc
