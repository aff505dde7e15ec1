/*
 * At load, keeps the form's scale width as read and its height through toInteger16.
 */
#include "Form2.h"

#include "patterns/Numbers.h"

namespace lc {

void Form2::Load() {
    float value = 0;
    check(ScaleWidth(value), "ScaleWidth");
    state_.SavedWidth = value;
    check(ScaleHeight(value), "ScaleHeight");
    state_.SavedHeight = toInteger16(value);
}

} // namespace lc
