#include "FormPens.h"

#include "runtime/ProjectDescription.h"

namespace lc {

Surface::Pens pensOf(const FormDescription& d) {
    return Surface::Pens{d.foreColor.value_or(Color{}), d.backColor.value_or(DefaultBackColor),
                         d.drawWidth};
}

} // namespace lc
