#include "DesktopBackend.h"

#include "desktop/FormWindow.h"
#include "runtime/Form.h"
#include "runtime/ProjectDescription.h"
#include "runtime/Runtime.h"

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>

#include <cstdio>

namespace lc {

namespace {
Color desktopWindowColor() {
    const QColor c = QApplication::palette().color(QPalette::Active, QPalette::Window);
    return Color::fromRgb(c.red(), c.green(), c.blue());
}
} // namespace

DesktopBackend::DesktopBackend() : windowColor_(desktopWindowColor()) {}

std::unique_ptr<WindowPeer> DesktopBackend::createWindow(Form& form, Runtime& runtime) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const FormDescription& d = form.description();
    const TwipMapping screenMapping =
        TwipMapping::forLogicalDpi(screen->logicalDotsPerInchX(), screen->devicePixelRatio());
    const TwipMapping mapping =
        screenMapping.boundedFor(screenMapping.logicalSize(d.clientWidth, d.clientHeight));
    return std::make_unique<FormWindow>(
        d, mapping, windowColor_,
        [&runtime, &form](const ButtonDescription& b) { runtime.click(form, b); });
}

void DesktopBackend::reportError(const RuntimeError& error) {
    std::fprintf(stderr, "linecircle: run-time error: %s\n", error.what());
    std::fflush(stderr);
    QMessageBox::critical(
        QApplication::activeWindow(), QStringLiteral("linecircle"),
        QStringLiteral("Run-time error:\n%1").arg(QString::fromUtf8(error.what())));
    // Ends the event loop if it runs; during start-up the caller ends the program.
    QCoreApplication::exit(1);
}

} // namespace lc
