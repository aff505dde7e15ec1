#pragma once

#include "core/BoundedWrite.h"

#include <QString>

#include <chrono>

namespace lc {

// The program's texts in the user's language, as the toolkit reads the locale
// (LC_ALL, else LC_MESSAGES, else LANG; no generated system locale needed):
// Russian where it is Russian, else English, the texts in the code. Usable
// before the toolkit starts, for the lines printed while it cannot.
QString translated(const char* context, const char* text);
// Every line the program itself writes for the user goes here: one line on
// stderr, in the locale's encoding, waiting at most `wait` for room (a second
// unless said: most are the last line of an ending).
void printLine(const QString& line, std::chrono::milliseconds wait = EndingWait);
// Once the toolkit has started: QObject::tr and QCoreApplication::translate
// find the same translations.
void installTranslations();

} // namespace lc
