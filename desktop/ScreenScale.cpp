/*
 * Checks the display scale at two points of start-up; a false from either makes runProgram return
 * ExitNoDisplay. The first check reads the environment before QApplication is built. The second
 * needs the live primary screen and sizes the project's forms in turn, stopping at the first that
 * cannot be shown.
 */
#include "ScreenScale.h"

#include "core/MessageText.h"
#include "runtime/ProjectDescription.h"
#include "surface/TwipMapping.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>

namespace lc {

bool scaleFactorUsable() {
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return true;
    const QString text = qEnvironmentVariable("QT_SCALE_FACTOR");
    bool number = false;
    const double factor = text.toDouble(&number);
    // Text such as abc leaves number false and passes, while 0, -1, inf and nan all parse and are
    // refused; isfinite is needed because inf is above 0.
    if (!number || (std::isfinite(factor) && factor > 0))
        return true;
    std::fprintf(stderr,
                 "linecircle: the scale QT_SCALE_FACTOR=%s is not a finite number above 0; no "
                 "window can be shown at it\n",
                 quotedForMessage(text.toStdString()).c_str());
    return false;
}

bool screenCanShow(const ProjectDescription& project) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen there is no scale to measure, so nothing is refused here.
    if (!screen)
        return true;
    const double dpi = screen->logicalDotsPerInchX(), dpr = screen->devicePixelRatio();
    const TwipMapping mapping = TwipMapping::forLogicalDpi(dpi, dpr);
    for (const FormDescription& d : project.forms) {
        const QSize logical = mapping.logicalSize(d.clientWidth, d.clientHeight);
        // The toolkit rounds a window's size to the nearest device pixel; the
        // X server refuses a window of none.
        const QSizeF native = QSizeF(logical) * dpr;
        // Half a pixel is the least that rounds up to one: a logical width of 1 at ratio 0.4 gives
        // 0.4 and is refused, at 0.5 it passes. The negated form refuses a NaN size too.
        if (!(native.width() >= 0.5 && native.height() >= 0.5)) {
            std::fprintf(stderr,
                         "linecircle: the screen's scale (%g dots per inch, device pixel ratio %g) "
                         "makes a window %.3g x %.3g pixels, less than one pixel a side\n",
                         dpi, dpr, native.width(), native.height());
            return false;
        }
        const QSizeF device = TwipMapping::deviceSize(logical, dpr);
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
