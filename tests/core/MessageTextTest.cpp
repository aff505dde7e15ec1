// Text from outside as a message shows it: one line, nothing the terminal runs.
#include "core/MessageText.h"

#include <gtest/gtest.h>

#include <string>

namespace lc {
namespace {

struct QuoteCase {
    const char* name;
    std::string given;
    std::string shown;
    friend void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }
};

class QuotedForMessage : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedForMessage, ShowsTheTextQuotedEscapedAndCut) {
    EXPECT_EQ(quotedForMessage(GetParam().given), GetParam().shown);
}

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
                                    std::string s = "'";
                                    for (int i = 0; i < 60; ++i)
                                        s += "\\x1B";
                                    return s + "'... (100 bytes)";
                                }()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lc
