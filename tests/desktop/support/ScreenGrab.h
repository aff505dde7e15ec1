#pragma once

#include <QImage>

#include <cstdint>

namespace lc::test {

// What the X server shows of a window now, read over a connection of our own
// (Desktop::grab); null if it is not mapped.
QImage grabWindow(std::uintptr_t window);

// A plain window of another client mapped over a screen rectangle, and taken
// away again when this object goes.
class CoveringWindow {
public:
    CoveringWindow(int x, int y, int width, int height);
    ~CoveringWindow();
    void remove();

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace lc::test
