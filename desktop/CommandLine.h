#pragma once

#include <optional>
#include <string>

namespace lc {

// The toolkit's own options, read as the toolkit will read them, before it starts.

// The value of the last "-name VALUE" (or "--name VALUE"); an option without a
// value is ignored, as the toolkit ignores it.
std::optional<std::string> optionValue(int argc, char** argv, const char* name);

// The platform the toolkit will load first (-platform, else QT_QPA_PLATFORM),
// lower-cased as it compares names; nullopt when the user chose none.
std::optional<std::string> chosenPlatform(int argc, char** argv);

} // namespace lc
