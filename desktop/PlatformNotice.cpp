/*
 * Recognises platforms whose windows nobody can see and prints one notice about it, going by the
 * platform name the toolkit reports once its application object exists.
 */
#include "PlatformNotice.h"

#include "core/MessageText.h"
#include "desktop/Translations.h"

#include <QGuiApplication>

namespace lc {

bool unseenPlatform() {
    // The platforms the toolkit ships that draw into memory only.
    const QString name = QGuiApplication::platformName();
    // Exact, case-sensitive match: "offscreen" gives true, "xcb" false, and so does the empty name
    // reported before the application object exists.
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void noteUnseenPlatform() {
    if (!unseenPlatform())
        return;
    const QString name = QGuiApplication::platformName();
    printLine(translated("Messages", "linecircle: the platform %1 shows no window to anyone; the "
                                     "program runs all the same until it is ended")
                  .arg(QString::fromStdString(quotedForMessage(name.toStdString()))));
}

} // namespace lc
