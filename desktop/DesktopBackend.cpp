#include "DesktopBackend.h"

#include "desktop/Accessibility.h"
#include "desktop/FormWindow.h"
#include "desktop/ProgramState.h"
#include "desktop/Translations.h"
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

// Reads the application's palette, so the QApplication must exist by now.
DesktopBackend::DesktopBackend() : windowColor_(desktopWindowColor()) {
    installAccessibility();
}

std::unique_ptr<WindowPeer> DesktopBackend::createWindow(Form& form, Runtime& runtime) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const FormDescription& d = form.description();
    const TwipMapping screenMapping =
        TwipMapping::forLogicalDpi(screen->logicalDotsPerInchX(), screen->devicePixelRatio());
    const TwipMapping mapping =
        screenMapping.boundedFor(screenMapping.logicalSize(d.clientWidth, d.clientHeight));
    auto window = std::make_unique<FormWindow>(
        d, mapping, windowColor_,
        [&runtime, &form](const ButtonDescription& b) { runtime.click(form, b); });
    window->onPictureLost([this, name = std::string(d.name)] {
        reportError(RuntimeError(
            ErrorKind::CallFailed,
            translated("Messages", "the picture of %1 could not be made: no memory for it")
                .arg(QString::fromStdString(name))
                .toStdString()));
    });
    return window;
}

namespace {
// The error's kind in the user's language; its detail names a call of the
// program and stays as it is.
QString describe(const RuntimeError& error) {
    // The macro only marks each literal for the translation tools; the lookup happens once, after
    // the switch.
    const char* kind = "";
    switch (error.kind()) {
    case ErrorKind::CallFailed:
        kind = QT_TRANSLATE_NOOP("RuntimeError", "Call failed");
        break;
    case ErrorKind::Overflow:
        kind = QT_TRANSLATE_NOOP("RuntimeError", "Overflow");
        break;
    case ErrorKind::FloatingPoint:
        kind = QT_TRANSLATE_NOOP("RuntimeError", "Floating-point error");
        break;
    case ErrorKind::InvalidArgument:
        kind = QT_TRANSLATE_NOOP("RuntimeError", "Invalid argument");
        break;
    }
    const QString name = translated("RuntimeError", kind);
    return error.detail().empty()
               ? name
               : name + QStringLiteral(": ") + QString::fromStdString(error.detail());
}
} // namespace

void DesktopBackend::reportError(const RuntimeError& error) {
    // One error ends the program: a lost picture found by the event loop after
    // the failed call that found it first is not a second.
    if (reported_)
        return;
    reported_ = true;
    const QString what = describe(error);
    printLine(translated("Messages", "linecircle: run-time error: %1").arg(what));
    programState().runtimeErrorReported = true;
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("linecircle"),
                          translated("Messages", "Run-time error:\n%1").arg(what));
    // Ends the event loop if it runs; during start-up the caller ends the program.
    QCoreApplication::exit(1);
}

} // namespace lc
