/*
 * Builds a quoted, printable form of a byte string, escaping byte by byte.
 */
#include "MessageText.h"

namespace lc {

std::string quotedForMessage(std::string_view s) {
    constexpr std::size_t Shown = 60;
    std::string out(1, '\'');
    for (unsigned char c : s.substr(0, Shown)) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(char(c));
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            out += "\\x";
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 0xF]);
        }
    }
    out.push_back('\'');
    // Counts input bytes, not escaped ones: 61 bytes show 60, then "... (61 bytes)" after the
    // closing quote.
    if (s.size() > Shown)
        out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

} // namespace lc
