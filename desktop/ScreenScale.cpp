#include "ScreenScale.h"

#include "runtime/ProjectDescription.h"
#include "surface/TwipMapping.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

namespace lc {

bool screenCanShow(const ProjectDescription& project) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return true;
    const double dpi = screen->logicalDotsPerInchX(), dpr = screen->devicePixelRatio();
    const TwipMapping mapping = TwipMapping::forLogicalDpi(dpi, dpr);
    for (const FormDescription& d : project.forms) {
        const QSizeF device =
            TwipMapping::deviceSize(mapping.logicalSize(d.clientWidth, d.clientHeight), dpr);
        if (TwipMapping::showable(device))
            continue;
        std::fprintf(stderr,
                     "linecircle: the screen's scale (%g dots per inch, device pixel ratio %g) "
                     "makes a window %.0f x %.0f pixels, more than can be shown (%d a side, "
                     "%.0f in all)\n",
                     dpi, dpr, device.width(), device.height(), TwipMapping::MaxDeviceSide,
                     TwipMapping::MaxWindowPixels);
        return false;
    }
    return true;
}

} // namespace lc
