/*
 * Compares the name of the running Qt platform with two that draw into memory and, on a match,
 * writes a single line to stderr; runProgram asks for it once the application object exists, since
 * the name is known from then.
 */
#include "PlatformNotice.h"

#include "core/MessageText.h"

#include <QGuiApplication>

#include <cstdio>

namespace lc {

bool unseenPlatform() {
    // The platforms the toolkit ships that draw into memory only.
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void noteUnseenPlatform() {
    if (!unseenPlatform())
        return;
    const QString name = QGuiApplication::platformName();
    std::fprintf(stderr,
                 "linecircle: the platform %s shows no window to anyone; the program runs all "
                 "the same until it is ended\n",
                 quotedForMessage(name.toStdString()).c_str());
    std::fflush(stderr);
}

} // namespace lc
