#pragma once

#include "core/Color.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <string>
#include <vector>

namespace lc {

// A colour as QRgb (0xAARRGGBB, opaque), for comparing with image pixels.
constexpr QRgb qrgbOf(Color c) {
    return 0xFF000000u | (QRgb(c.red()) << 16) | (QRgb(c.green()) << 8) | QRgb(c.blue());
}

} // namespace lc

namespace lc::test {

// Pixels of the image (within area, if given) that are not the colour.
int countOther(const QImage& image, Color color, QRect area = {});
int countColor(const QImage& image, Color color, QRect area = {});
// Runs of the colour crossed along row y: how many separate figures cut the row.
int crossingsAlongRow(const QImage& image, int y, Color color);
// Widths of those runs, left to right.
std::vector<int> runWidthsAlongRow(const QImage& image, int y, Color color);
// Pixels outside the region where the two pictures' colours differ; pictures
// of different sizes differ everywhere (one more than the pixels of `seen`).
int differencesOutside(const QImage& seen, const QImage& model, const QRegion& region);
// Saves the image for a failing test to look at; returns the path.
std::string saveForInspection(const QImage& image, const std::string& name);

} // namespace lc::test
