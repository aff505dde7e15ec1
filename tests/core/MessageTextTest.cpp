// Text from outside as a message shows it: one line, nothing the terminal runs.
#include "core/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace lc {
namespace {

// given is the raw input and shown the complete expected result, including the surrounding quotes
// and any cut mark.
struct QuoteCase {
    const char* name;
    std::string given;
    std::string shown;
    // GoogleTest finds this by argument-dependent lookup and prints the case name for the
    // parameter instead of dumping the struct's contents.
    friend void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }
};

class QuotedForMessage : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedForMessage, ShowsTheTextQuotedEscapedAndCut) {
    EXPECT_EQ(quotedForMessage(GetParam().given), GetParam().shown);
}

// The 60-byte limit applies to the input: 61 x's and a newline show 60 x's, then the full length,
// 62. NulInside passes its length because a string built from the bare literal would end at the
// NUL. The names become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedForMessage,
    ::testing::Values(QuoteCase{"Plain", ":1", "':1'"}, QuoteCase{"Empty", "", "''"},
                      QuoteCase{"ControlBytes", "a\nb\033[2J\x7F", "'a\\x0Ab\\x1B[2J\\x7F'"},
                      QuoteCase{"NulInside", std::string("a\0b", 3), "'a\\x00b'"},
                      QuoteCase{"NonAscii", "\xD0\x9F", "'\\xD0\\x9F'"},
                      QuoteCase{"SixtyBytesWhole", std::string(60, 'x'),
                                "'" + std::string(60, 'x') + "'"},
                      QuoteCase{"LongerCutAndCounted", std::string(61, 'x') + "\n",
                                "'" + std::string(60, 'x') + "'... (62 bytes)"},
                      // Each escaped byte counts as one of the 60, so the line stays short.
                      QuoteCase{"EscapesCutByBytes", std::string(100, '\033'),
                                [] {
                                    // 60 escapes of four characters each put 240 characters
                                    // between the quotes, while the count after the cut is still
                                    // the 100 bytes given.
                                    std::string s = "'";
                                    for (int i = 0; i < 60; ++i)
                                        s += "\\x1B";
                                    return s + "'... (100 bytes)";
                                }()}),
    [](const auto& info) { return std::string(info.param.name); });

// Here shown is the byte limit passed to the call, not the expected text as in QuoteCase; line
// holds that.
struct EscapeCase {
    const char* name;
    std::string given;
    std::size_t shown;
    std::string line;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class EscapedForMessage : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedForMessage, ShowsTheTextEscapedAndCutUnquoted) {
    EXPECT_EQ(escapedForMessage(GetParam().given, GetParam().shown), GetParam().line);
}

// Quotes already in the text pass through unchanged. At a limit of 200, a 201-byte text loses one
// byte and gains the total.
INSTANTIATE_TEST_SUITE_P(Texts, EscapedForMessage,
                         ::testing::Values(EscapeCase{"Plain", "QThread: destroyed", 200,
                                                      "QThread: destroyed"},
                                           EscapeCase{"TerminalCommandsAndNewlines",
                                                      "at '/x\033]0;T\007\033[2J\nsecond'", 200,
                                                      "at '/x\\x1B]0;T\\x07\\x1B[2J\\x0Asecond'"},
                                           EscapeCase{"CutAndCounted", std::string(201, 'x'), 200,
                                                      std::string(200, 'x') + "... (201 bytes)"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lc
