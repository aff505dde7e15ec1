#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lc {

namespace {
// Compiled from translations/linecircle_<language>.ts into the program's
// resources (qt_add_translations), so an uninstalled build speaks them too.
QTranslator& translator() {
    static QTranslator t;
    static const bool loaded = t.load(QLocale::system(), QStringLiteral("linecircle"),
                                      QStringLiteral("_"), QStringLiteral(":/i18n"));
    (void)loaded; // none for the locale: the texts in the code
    return t;
}
} // namespace

QString translated(const char* context, const char* text) {
    const QString t = translator().translate(context, text);
    return t.isEmpty() ? QString::fromUtf8(text) : t;
}

void printLine(const QString& line, std::chrono::milliseconds wait) {
    writeStderrLine(line.toLocal8Bit().toStdString(), wait);
}

void installTranslations() {
    if (!translator().isEmpty())
        QCoreApplication::installTranslator(&translator());
    // The toolkit's own texts (a message box's OK), where the system has them.
    static QTranslator toolkit;
    if (toolkit.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkit);
}

} // namespace lc
