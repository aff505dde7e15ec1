#include "Form2.h"

#include "patterns/Numbers.h"

namespace lc {

void Form2::Load() {
    float value = 0;
    Check(ScaleWidth(value), "ScaleWidth");
    state_.SavedWidth = value;
    Check(ScaleHeight(value), "ScaleHeight");
    state_.SavedHeight = ToInteger16(value);
}

} // namespace lc
