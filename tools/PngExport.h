#pragma once

#include <QImage>

#include <string>

namespace lc {
struct FormDescription;
class TwipMapping;
} // namespace lc

namespace lc::trace {

class OutputDirectory;

// The window's client area as it shows: the drawing, with the window's real push
// buttons painted over it where the window puts them. Needs a QApplication.
QImage clientAreaWithButtons(const FormDescription& form, const QImage& drawing,
                             const TwipMapping& mapping);

// Writes image as name.png into dir, whole or not at all. On failure returns
// false and sets error to what went wrong.
bool writePng(const QImage& image, const OutputDirectory& dir, const std::string& name,
              std::string& error);

} // namespace lc::trace
