/*
 * Scans the raw arguments without changing them; the platform lookup builds on the option scan and
 * falls back to the environment.
 */
#include "CommandLine.h"

#include <QByteArray>
#include <QtGlobal>

#include <cctype>
#include <cstring>

namespace lc {

namespace {
// An option's name as the toolkit reads it: "--name" counts as "-name".
bool isOption(const char* arg, const char* name) {
    // Drops one dash of two, so name must be passed with a single dash.
    if (arg[0] == '-' && arg[1] == '-')
        ++arg;
    return std::strcmp(arg, name) == 0;
}
} // namespace

std::optional<std::string> optionValue(int argc, char** argv, const char* name) {
    std::optional<std::string> value;
    // Stops one short of the end so that argv[++i] exists; a value is consumed, never tested as an
    // option itself.
    for (int i = 1; i + 1 < argc; ++i)
        if (isOption(argv[i], name))
            value = argv[++i];
    return value;
}

std::optional<std::string> chosenPlatform(int argc, char** argv) {
    std::optional<std::string> list = optionValue(argc, argv, "-platform");
    if (!list && !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        list = qgetenv("QT_QPA_PLATFORM").toStdString();
    if (!list)
        return std::nullopt;
    // "name:arguments;fallback;..."
    std::string first = list->substr(0, list->find_first_of(";:"));
    // The cast matters: tolower is undefined for negative char values.
    for (char& ch : first)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return first;
}

} // namespace lc
