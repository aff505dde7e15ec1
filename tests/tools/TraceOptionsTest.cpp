/*
 * Checks how a list of arguments turns into a run with options, a request for help or the version,
 * or a one-line error. Nearly every case goes through parse(), which reads the arguments against
 * the default project, so its two windows and their buttons decide which size options and clicks
 * exist. The help test builds a project of its own instead, and the size test calls the size
 * reader directly. Refused input is listed in tables that pair the arguments with a part of the
 * expected message. The tests share no state and can run in any order.
 */
#include "tools/TraceOptions.h"
#include "app/Project.h"
#include "runtime/ProjectDescription.h"
#include "tests/support/ProjectButtons.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace lc::trace {
namespace {

// The arguments are only views, so whatever text they point to has to live until the call is over.
// Literals do; a built string needs a name or has to be part of the same expression.
ParsedArguments parse(const std::vector<std::string_view>& args) {
    return parseArguments(args, Project());
}

// Clicks stand before, between and after the options here, and each has to be picked out without
// disturbing the option values around it.
TEST(TraceOptions, ReadsEveryOptionAndTheClicksInOrder) {
    // The values are awkward on purpose: a fraction, a size of zero, a directory with a space, the
    // largest 64-bit number and hexadecimal digits in mixed case.
    const auto p = parse({"Form1.Command1", "--form1", "4995x3870.5", "--state", "--form2", "0x0",
                          "--png", "out dir", "--fail-at", "18446744073709551615", "--back-color",
                          "10a0Ff", "Form2.Command3", "Form1.Command7"});
    ASSERT_EQ(p.outcome, ParsedArguments::Outcome::Run) << p.error;
    const TraceOptions& o = p.options;
    EXPECT_EQ(o.clientTwips.at("Form1"), QSizeF(4995, 3870.5));
    EXPECT_EQ(o.clientTwips.at("Form2"), QSizeF(0, 0));
    EXPECT_TRUE(o.state);
    EXPECT_EQ(o.pngDir, "out dir");
    // This is 2^64 - 1, the last value that fits. One more is refused among the cases of
    // BadArguments.
    EXPECT_EQ(o.failAt, 18446744073709551615u);
    // The digits are read in pairs as red, green and blue: 10a0Ff gives 10, A0 and FF, in either
    // case of letter.
    EXPECT_EQ(o.backColor, Color::fromRgb(0x10, 0xA0, 0xFF));
    // The Form2 click lies between two Form1 clicks, so a list grouped by window would not pass.
    EXPECT_EQ(o.clicks, (std::vector<TraceClick>{
                            {"Form1", "Command1"}, {"Form2", "Command3"}, {"Form1", "Command7"}}));
}

// A size, directory or failing call that was not given stays absent instead of becoming zero or
// empty text. That matters for sizes, where 0x0 is a valid request and must differ from no
// request. The background colour, by contrast, always has a value.
TEST(TraceOptions, DefaultsLeaveEverythingToTheHeadlessWindowSystem) {
    const auto p = parse({});
    ASSERT_EQ(p.outcome, ParsedArguments::Outcome::Run);
    EXPECT_TRUE(p.options.clientTwips.empty());
    EXPECT_FALSE(p.options.state);
    EXPECT_FALSE(p.options.pngDir);
    EXPECT_FALSE(p.options.failAt);
    EXPECT_EQ(p.options.backColor, Color::fromRgb(0xEF, 0xEF, 0xEF));
    EXPECT_TRUE(p.options.clicks.empty());
}

// The names come from the project's button list, so the parser is held to that list and not to a
// copy of it in this test.
TEST(TraceOptions, EveryButtonOfTheProjectIsAClick) {
    for (const test::ProjectButton& b : test::projectButtons()) {
        // A click is written as the window's name, a dot and the button's name, with the case
        // kept: form1.Command1 is refused further down.
        const std::string click = std::string(b.form) + "." + b.name;
        EXPECT_EQ(parse({click}).outcome, ParsedArguments::Outcome::Run) << click;
    }
}

// The usage and the help name the windows' size options and pictures as the
// project has them, as the parser reads them.
TEST(TraceOptions, HelpFollowsTheProjectsWindows) {
    // Other window names than Form1 and Form2 show that the texts are built from the description
    // passed in. The height of 1507 is not a whole number of pixels: at 15 twips a pixel it is
    // 100.47, so the window gets 100 pixels and the help has to say 1500.
    ProjectDescription project;
    for (const char* name : {"Sketch", "Palette"})
        project.forms.push_back(FormDescription{.name = name,
                                                .caption = name,
                                                .clientWidth = 3000,
                                                .clientHeight = 1507,
                                                .drawWidth = 1,
                                                .buttons = {{.name = "Go", .caption = "Go"}}});
    // A size option is the window's name in lower case, and the options follow the order of the
    // forms.
    const std::string usage = usageLine(project);
    EXPECT_NE(usage.find("linecircle-trace [--sketch WxH] [--palette WxH] [--state]"),
              std::string::npos)
        << usage;
    const std::string help = helpText(project);
    // The descriptions line up: "--sketch WxH" has 12 characters and three spaces after it,
    // "--palette WxH" has 13 and two.
    EXPECT_NE(help.find("\n  --sketch WxH   Sketch's client size in twips when it loads "
                        "(default 3000x1500)\n"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("\n  --palette WxH  Palette's client size"), std::string::npos) << help;
    EXPECT_NE(help.find("write DIR/Sketch.png and DIR/Palette.png:"), std::string::npos) << help;
    // An option of the default project showing up here would mean that its names are fixed in the
    // text.
    EXPECT_EQ(help.find("--form1"), std::string::npos) << help;
    // The parser accepts the names that the help advertises, both as a size option and in a click.
    EXPECT_EQ(parseArguments({"--palette", "10x10", "Sketch.Go"}, project).outcome,
              ParsedArguments::Outcome::Run);
}

// Reading stops at the help or version option, so the unknown --bogus after it is never reported.
// The valid click before it does not matter either.
TEST(TraceOptions, HelpAndVersionWinOverWhatFollows) {
    const struct {
        const char* option;
        ParsedArguments::Outcome outcome;
    } cases[] = {
        {"--help", ParsedArguments::Outcome::Help},
        {"-h", ParsedArguments::Outcome::Help},
        {"-hx", ParsedArguments::Outcome::Help}, // short options group, as getopt reads them
        {"--version", ParsedArguments::Outcome::Version},
    };
    // In -hx the h already decides, so the x is not looked at. In -xh, among the refused cases,
    // the x comes first and is the error.
    for (const auto& c : cases)
        EXPECT_EQ(parse({"Form1.Command1", c.option, "--bogus"}).outcome, c.outcome) << c.option;
}

// GNU conventions: --opt=value, unambiguous prefixes, -- ends the options.
// Each case gives the same run as its spelled-out form.
TEST(TraceOptions, ReadsOptionsAsGnuToolsDo) {
    // A value starts after the first equals sign, so --png=a=b means the directory a=b. A prefix
    // works as long as one option alone fits it: --s can only be --state, while --f is refused
    // because it fits --fail-at, --form1 and --form2. A prefix and an equals sign can be combined,
    // as in --fa=3.
    const struct {
        std::vector<std::string_view> args;
        std::vector<std::string_view> same; // the same run, spelled out
    } cases[] = {
        {{"--png=out"}, {"--png", "out"}},
        {{"--png=a=b"}, {"--png", "a=b"}},
        {{"--form1=4995x3870.5"}, {"--form1", "4995x3870.5"}},
        {{"--fail-at=7", "Form1.Command1"}, {"--fail-at", "7", "Form1.Command1"}},
        {{"--st"}, {"--state"}},
        {{"--s"}, {"--state"}},
        {{"--pn", "out"}, {"--png", "out"}},
        {{"--fa=3"}, {"--fail-at", "3"}},
        {{"--form2=1x1"}, {"--form2", "1x1"}},
        {{"--", "Form1.Command1"}, {"Form1.Command1"}},
        {{"--state", "--", "Form2.Command1", "Form1.Command2"},
         {"--state", "Form2.Command1", "Form1.Command2"}},
        {{"--png", "--"}, {"--png", "--"}}, // a value, not the end of options
    };
    // Both lists need at least one argument, since the first one names the case in the messages.
    for (const auto& c : cases) {
        const auto p = parse(c.args);
        const auto q = parse(c.same);
        // Both sides must be real runs before they are compared; two refusals could otherwise pass
        // as equal.
        ASSERT_EQ(p.outcome, ParsedArguments::Outcome::Run) << c.args.front() << ": " << p.error;
        ASSERT_EQ(q.outcome, ParsedArguments::Outcome::Run) << c.same.front() << ": " << q.error;
        EXPECT_EQ(p.options.clientTwips, q.options.clientTwips) << c.args.front();
        EXPECT_EQ(p.options.state, q.options.state) << c.args.front();
        EXPECT_EQ(p.options.pngDir, q.options.pngDir) << c.args.front();
        EXPECT_EQ(p.options.failAt, q.options.failAt) << c.args.front();
        EXPECT_EQ(p.options.clicks, q.options.clicks) << c.args.front();
    }
    // Prefixes work for these two as well. They carry no options to compare, so the outcome is
    // enough.
    EXPECT_EQ(parse({"--he"}).outcome, ParsedArguments::Outcome::Help);
    EXPECT_EQ(parse({"--vers"}).outcome, ParsedArguments::Outcome::Version);
    // After --, what looks like an option is a click, and so refused as one.
    EXPECT_NE(parse({"--", "--state"}).error.find("unknown click '--state'"), std::string::npos);
}

// The expected numbers are compared exactly, which works because each of them, such as 3870.5 or
// 0.25, has an exact binary form.
struct SizeCase {
    const char* text;
    double width, height;
};

TEST(TraceOptions, SizesAreDecimalNumbersOfZeroOrMore) {
    // The text is split at the first x, so 0x0 is zero by zero and not a hexadecimal number. The
    // largest side is 491505 twips, which is 32767 pixels of 15 twips, and it is still accepted.
    const SizeCase cases[] = {
        {"4995x3870", 4995, 3870},
        {"4995x3870.5", 4995, 3870.5},
        {"0x0", 0, 0},
        {"0.25x1e3", 0.25, 1000},
        {"-0x5", 0, 5},
        {".5x5.", 0.5, 5},
        {"491505x491505", 491505, 491505},
        {"4.91505e5x0", 491505, 0},
    };
    for (const SizeCase& c : cases) {
        std::string error;
        // A refused size comes back empty with the reason in error, which is why the assertion
        // prints it.
        const auto size = parseSize(c.text, error);
        ASSERT_TRUE(size) << c.text << ": " << error;
        EXPECT_EQ(size->width(), c.width) << c.text;
        EXPECT_EQ(size->height(), c.height) << c.text;
        // Minus zero compares equal to zero, so the check of the width above cannot tell them
        // apart. For -0x5 the sign has to be gone, or the width would print as -0.
        EXPECT_FALSE(std::signbit(size->width())) << c.text;
    }
}

struct BadCase {
    std::vector<std::string_view> args;
    const char* says; // part of the message

    // GoogleTest finds this by argument-dependent lookup and uses it to show the parameter;
    // without it the raw bytes would be printed. The quotes make an empty argument visible.
    friend void PrintTo(const BadCase& c, std::ostream* os) {
        for (std::string_view a : c.args)
            *os << "'" << a << "' ";
    }
};

class BadArguments : public ::testing::TestWithParam<BadCase> {};

// Runs once for each BadCase listed below. The message also has to stay on one line, whatever the
// arguments hold.
TEST_P(BadArguments, AreRejectedWithWhatIsWrong) {
    const auto p = parse(GetParam().args);
    ASSERT_EQ(p.outcome, ParsedArguments::Outcome::Error);
    EXPECT_NE(p.error.find(GetParam().says), std::string::npos) << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
}

TEST(BadArguments, HostileTextIsShownEscapedAndCutShort) {
    // These strings are named because the table keeps only views of them; a temporary such as huge
    // + "x1" would be gone before the loop reads it.
    const std::string escape = "Form1.Command1\x1b[2J\x07";
    const std::string huge(1 << 20, '9');
    const std::string hugeSize = huge + "x1";
    const struct {
        std::vector<std::string_view> args;
        const char* says;
    } cases[] = {
        {{escape}, "unknown click 'Form1.Command1\\x1B[2J\\x07'"},
        {{"Form1.Command1\n2"}, "'Form1.Command1\\x0A2'"},
        {{"\xD0\x92"}, "'\\xD0\\x92'"},
        {{huge}, "... (1048576 bytes)"},
        {{"--form1", hugeSize}, "for --form1"},
        {{"--fail-at", huge}, "... (1048576 bytes)"},
    };
    // Control characters and bytes outside ASCII appear as \x and two upper-case digits, byte by
    // byte, so a newline becomes \x0A.
    for (const auto& c : cases) {
        const auto p = parse(c.args);
        ASSERT_EQ(p.outcome, ParsedArguments::Outcome::Error);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
        // Some arguments are over a million bytes long, so the message can quote only the
        // beginning and give the length.
        EXPECT_LT(p.error.size(), 400u);
        // Printable ASCII runs from 0x20 to 0x7E. A byte of 0x80 or more fails whether char is
        // signed or not, as it is then either negative or too large.
        for (char ch : p.error)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << int(ch) << " in " << p.error;
    }
}

// An option that needs a value takes the next argument whatever it looks like, so --form1 --state
// is a bad size and not a missing one. Repeats are found after prefixes are resolved, as --st
// --state shows. Splitting at the first x makes 0x10x5 a width of 0 with the bad height 10x5, and
// 0x1e12 a width of 0 with a height that is too large. 1e39 is a valid double beyond the window
// limit, while 1e400 does not fit a double at all, and the messages differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(
        BadCase{{"Form1.Command8"}, "unknown click 'Form1.Command8'"},
        BadCase{{"Form2.Command4"}, "unknown click 'Form2.Command4'"},
        BadCase{{"form1.Command1"}, "unknown click"}, BadCase{{"Form1Command1"}, "unknown click"},
        BadCase{{"Form1."}, "unknown click"}, BadCase{{""}, "unknown click"},
        BadCase{{"Form1.Command1", "Form3.Command1"},
                "(a click is Form1.Command1 ... Form1.Command7 or Form2.Command1 ... "
                "Form2.Command3)"},
        BadCase{{"--bogus"}, "unknown option '--bogus'"},
        BadCase{{"--form3", "1x1"}, "unknown option '--form3'"},
        BadCase{{"--form"}, "option '--form' is ambiguous (could be --form1 --form2)"},
        BadCase{{"--f=1"}, "option '--f' is ambiguous (could be --fail-at --form1 --form2)"},
        BadCase{{"--form3=1x1"}, "unknown option '--form3'"},
        BadCase{{"--state=yes"}, "option --state takes no value"},
        BadCase{{"--help=1"}, "option --help takes no value"},
        BadCase{{"--=x"}, "unknown option '--'"},
        BadCase{{"--st", "--state"}, "--state given twice"},
        BadCase{{"--png=", "Form1.Command1"}, "--png needs a directory"},
        BadCase{{"--form1="}, "bad size '' for --form1"},
        BadCase{{"--fail-at="}, "expected a positive whole number"},
        BadCase{{"-H"}, "unknown option '-H'"}, BadCase{{"-xh"}, "unknown option '-x'"},
        BadCase{{"-"}, "unknown click '-'"}, BadCase{{"--form1"}, "--form1 needs a value (WxH)"},
        BadCase{{"--png"}, "--png needs a value (DIR)"},
        BadCase{{"--png", ""}, "--png needs a directory"},
        BadCase{{"--fail-at"}, "--fail-at needs a value (N)"},
        BadCase{{"--state", "--state"}, "--state given twice"},
        BadCase{{"--form2", "1x1", "--form2", "1x1"}, "--form2 given twice"},
        BadCase{{"--form1", "4995"}, "expected WxH"},
        BadCase{{"--form1", "4995X3870"}, "expected WxH"},
        BadCase{{"--form1", "x3870"}, "width is not a decimal number"},
        BadCase{{"--form1", "4995x"}, "height is not a decimal number"},
        BadCase{{"--form1", "4995x3870x1"}, "height is not a decimal number"},
        BadCase{{"--form1", "+5x5"}, "width is not a decimal number"},
        BadCase{{"--form1", " 5x5"}, "width is not a decimal number"},
        BadCase{{"--form1", "0x10x5"}, "height is not a decimal number"},
        BadCase{{"--form1", "-1x3870"}, "width is negative"},
        BadCase{{"--form2", "4995x-0.5"},
                "bad size '4995x-0.5' for --form2: the height is negative"},
        BadCase{{"--form1", "infx1"}, "width is infinite"},
        BadCase{{"--form1", "1x-infinity"}, "height is infinite"},
        BadCase{{"--form1", "nanx1"}, "width is not a number (NaN)"},
        BadCase{{"--form1", "1xNaN"}, "height is not a number (NaN)"},
        BadCase{{"--form1", "1e39x1"}, "width is larger than a window can be"},
        BadCase{{"--form1", "491505.01x1"},
                "the width is larger than a window can be (at most 491505 twips: 32767 pixels "
                "at 15 twips a pixel)"},
        BadCase{{"--form2", "1x491506"}, "the height is larger than a window can be"},
        BadCase{{"--form1", "3e9x3870"}, "width is larger than a window can be"},
        BadCase{{"--form1", "0x1e12"}, "height is larger than a window can be"},
        BadCase{{"--form1", "1e400x1"}, "width is out of range"},
        BadCase{{"--form1", "--state"}, "bad size '--state' for --form1"},
        BadCase{{"--fail-at", "0"}, "calls are counted from 1"},
        BadCase{{"--fail-at", "-1"}, "expected a positive whole number"},
        BadCase{{"--fail-at", "+1"}, "expected a positive whole number"},
        BadCase{{"--fail-at", "1.5"}, "expected a positive whole number"},
        BadCase{{"--fail-at", "1e3"}, "expected a positive whole number"},
        BadCase{{"--fail-at", ""}, "expected a positive whole number"},
        BadCase{{"--back-color"}, "--back-color needs a value (RRGGBB)"},
        BadCase{{"--back-color", "EFEFE"},
                "bad colour 'EFEFE' for --back-color: expected RRGGBB, six hexadecimal digits"},
        BadCase{{"--back-color", "#EFEFEF"}, "expected RRGGBB"},
        BadCase{{"--back-color", "EFEFEG"}, "expected RRGGBB"},
        BadCase{{"--back-color", "0xEFEF"}, "expected RRGGBB"},
        BadCase{{"--back-color="}, "expected RRGGBB"},
        BadCase{{"--fail-at", "18446744073709551616"},
                "too large (at most 18446744073709551615)"}));

} // namespace
} // namespace lc::trace
