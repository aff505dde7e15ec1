/*
 * Checks at start-up that the display scale lets the windows be shown, in two steps around the
 * creation of QApplication. The environment's factor is judged first, from its text alone; the
 * screen's real scale is judged afterwards, form by form, through TwipMapping. Each check prints
 * one line when it refuses, and runOnDesktop then returns ExitNoDisplay before any form is run.
 */
#include "ScreenScale.h"

#include "core/MessageText.h"
#include "desktop/Translations.h"
#include "runtime/ProjectDescription.h"
#include "surface/TwipMapping.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace lc {

namespace {
// As printf's %g (precision digits) and %.0f write them, in any language.
QString number(double x, int precision = 6) {
    return QString::number(x, 'g', precision);
}
// Fixed notation keeps large sizes readable: 1234567 stays as it is, where number at six digits
// would give 1.23457e+06.
QString whole(double x) {
    return QString::number(x, 'f', 0);
}
} // namespace

bool scaleFactorUsable() {
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        return true;
    const QString text = qEnvironmentVariable("QT_SCALE_FACTOR");
    bool number = false;
    const double factor = text.toDouble(&number);
    // Text that does not parse, such as "abc", passes; 0, -1 and "inf" parse and are refused.
    if (!number || (std::isfinite(factor) && factor > 0))
        return true;
    printLine(translated("Messages", "linecircle: the scale QT_SCALE_FACTOR=%1 is not a finite "
                                     "number above 0; no window can be shown at it")
                  .arg(QString::fromStdString(quotedForMessage(text.toStdString()))));
    return false;
}

bool screenCanShow(const ProjectDescription& project) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen there is no scale to judge, so the start goes on.
    if (!screen)
        return true;
    const double dpi = screen->logicalDotsPerInchX(), dpr = screen->devicePixelRatio();
    const TwipMapping mapping = TwipMapping::forLogicalDpi(dpi, dpr);
    for (const FormDescription& d : project.forms) {
        const QSize logical = mapping.logicalSize(d.clientWidth, d.clientHeight);
        // The toolkit rounds a window's size to the nearest device pixel; the
        // X server refuses a window of none.
        const QSizeF native = QSizeF(logical) * dpr;
        // Written as a negated >= so that a NaN size is refused too. One logical pixel at ratio
        // 0.4 gives 0.4 and is refused; at 0.5 it passes.
        if (!(native.width() >= 0.5 && native.height() >= 0.5)) {
            printLine(translated("Messages",
                                 "linecircle: the screen's scale (%1 dots per inch, device pixel "
                                 "ratio %2) makes a window %3 x %4 pixels, less than one pixel a "
                                 "side")
                          .arg(number(dpi), number(dpr), number(native.width(), 3),
                               number(native.height(), 3)));
            return false;
        }
        const QSizeF device = TwipMapping::deviceSize(logical, dpr);
        if (TwipMapping::showable(device))
            continue;
        printLine(translated("Messages",
                             "linecircle: the screen's scale (%1 dots per inch, device pixel ratio "
                             "%2) makes a window %3 x %4 pixels, more than can be shown (%5 a "
                             "side, %6 in all)")
                      .arg(number(dpi), number(dpr), whole(device.width()), whole(device.height()),
                           QString::number(TwipMapping::MaxDeviceSide),
                           whole(TwipMapping::MaxWindowPixels)));
        // The first form that fails settles the answer, so only one line is printed.
        return false;
    }
    return true;
}

} // namespace lc
