/*
 * Makes text printable for messages: both public functions escape only the first bytes of the
 * input, then append its full byte count if anything was cut.
 */
#include "MessageText.h"

namespace lc {

namespace {
void appendEscaped(std::string& out, std::string_view s) {
    // Unsigned, so a byte such as 0xE9 stays positive and its high half indexes Hex: it becomes
    // \xE9.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(char(c));
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            out += "\\x";
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 0xF]);
        }
    }
}

std::string countOfCut(std::string_view s, std::size_t shown) {
    return s.size() > shown ? "... (" + std::to_string(s.size()) + " bytes)" : std::string();
}
} // namespace

std::string quotedForMessage(std::string_view s) {
    constexpr std::size_t Shown = 60;
    std::string out(1, '\'');
    appendEscaped(out, s.substr(0, Shown));
    out.push_back('\'');
    return out + countOfCut(s, Shown);
}

// The limit counts input bytes; escaping can make the output four times as long.
std::string escapedForMessage(std::string_view s, std::size_t shown) {
    std::string out;
    appendEscaped(out, s.substr(0, shown));
    return out + countOfCut(s, shown);
}

} // namespace lc
