/*
 * Builds a surface's starting pens; a missing foreColor becomes Color{}, a missing backColor the
 * caller's default.
 */
#include "FormPens.h"

#include "runtime/ProjectDescription.h"

namespace lc {

Surface::Pens pensOf(const FormDescription& d, Color unsetBackColor) {
    return Surface::Pens{d.foreColor.value_or(Color{}), d.backColor.value_or(unsetBackColor),
                         d.drawWidth};
}

} // namespace lc
