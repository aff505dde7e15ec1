#include "X11LostDisplay.h"

#include "core/BoundedWrite.h"
#include "core/MessageText.h"
#include "desktop/ProgramExit.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace lc {

namespace {
std::string& displayName() {
    static std::string name;
    return name;
}
} // namespace

void setX11DisplayName(const std::string& name, const std::string& unsetText) {
    // Kept as shown: the name comes from the environment or the command line.
    displayName() = name.empty() ? unsetText : quotedForMessage(name);
}

const char* x11DisplayName() {
    return displayName().empty() ? "(DISPLAY is not set)" : displayName().c_str();
}

void endOnLostX11Display() {
    // In the user's language once the toolkit's translator is installed (the
    // connection can only be lost after that).
    const QString line = QCoreApplication::translate(
                             "Messages", "linecircle: lost the connection to the X display %1")
                             .arg(QString::fromLocal8Bit(x11DisplayName()));
    writeStderrLine(line.toLocal8Bit().toStdString());
    // No unwinding and no destructors: the toolkit's would talk to the dead server.
    std::_Exit(ExitLostDisplay);
}

} // namespace lc
