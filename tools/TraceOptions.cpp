/*
 * Turns the trace tool's command line into a ParsedArguments and builds the texts that describe
 * it. parseArguments makes an option table from the project's forms, lets getopt_long split the
 * arguments, and passes values to parseSize, parseColor and parseCount; these return nullopt and
 * set an error, which it wraps with the option's name and the quoted value. The first problem ends
 * parsing, and nothing is printed here. Options, click checks and help all read the same project
 * description, so they follow its forms and buttons. getopt_long keeps its state in globals, so
 * two calls of parseArguments must not overlap.
 */
#include "TraceOptions.h"

#include "core/MessageText.h"
#include "runtime/HeadlessBackend.h"
#include "runtime/ProjectDescription.h"
#include "runtime/Runtime.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <getopt.h>
#include <limits>
#include <set>

namespace lc::trace {

namespace {

std::string sizeOption(const FormDescription& form) {
    std::string option = "--";
    // The cast is needed because tolower is undefined for a negative char other than EOF.
    for (const char* c = form.name; *c; ++c)
        option += char(std::tolower(static_cast<unsigned char>(*c)));
    return option;
}

// One side of a size; sets error (naming the side) when it is not a usable size.
std::optional<double> parseLength(std::string_view text, const char* side, std::string& error) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12px" leaves end short of the
    // text's end and is refused. A value such as 1e999 is read to its end but reported as out of
    // range; it passes here to get its own message below.
    if (text.empty() || end != text.data() + text.size() ||
        (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        error = std::string("the ") + side + " is not a decimal number";
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
        error = std::string("the ") + side + " is out of range";
        return std::nullopt;
    }
    // from_chars accepts "inf" and "nan" as numbers, so both have to be refused by hand. NaN would
    // otherwise get through the two range checks below, since every ordered comparison with it is
    // false.
    if (std::isinf(value)) {
        error = std::string("the ") + side + " is infinite";
        return std::nullopt;
    }
    if (std::isnan(value)) {
        error = std::string("the ") + side + " is not a number (NaN)";
        return std::nullopt;
    }
    if (value < 0) {
        error = std::string("the ") + side + " is negative";
        return std::nullopt;
    }
    // Beyond this no window can be, and the patterns' loops would run for weeks.
    static_assert(MaxClientTwips == 491505);
    // The limit itself is accepted: 491505 passes, 491505.5 does not. The message spells the
    // number out, and the static_assert stops the build if the constant moves away from it.
    if (value > MaxClientTwips) {
        error = std::string("the ") + side +
                " is larger than a window can be (at most 491505 twips: 32767 pixels at 15 "
                "twips a pixel)";
        return std::nullopt;
    }
    return value + 0.0; // -0 reads as 0
}

// Buttons of a window as "Form1.Command1 ... Form1.Command7".
std::string clickRange(const FormDescription& form) {
    // Needs at least one button, because front() and back() are taken below; knownClicks skips
    // forms without any.
    std::vector<std::string> names;
    for (const ButtonDescription& b : form.buttons)
        names.emplace_back(b.name);
    std::sort(names.begin(), names.end());
    std::string first = std::string(form.name) + "." + names.front();
    if (names.size() == 1)
        return first;
    return first + " ... " + form.name + "." + names.back();
}

std::string knownClicks(const ProjectDescription& project) {
    std::string out;
    for (const FormDescription& form : project.forms) {
        if (form.buttons.empty())
            continue;
        if (!out.empty())
            out += " or ";
        out += clickRange(form);
    }
    return out;
}

// Splits at the first dot, so any further dot belongs to the button's name. The form's name must
// match exactly, case included: form1.Command1 does not name a button of Form1. The result holds
// copies and does not depend on the argument's storage.
std::optional<TraceClick> parseClick(std::string_view text, const ProjectDescription& project) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view formName = text.substr(0, dot);
    const std::string_view buttonName = text.substr(dot + 1);
    for (const FormDescription& form : project.forms)
        if (formName == form.name && findButton(form, buttonName))
            return TraceClick{std::string(formName), std::string(buttonName)};
    return std::nullopt;
}

// Starts from a fresh ParsedArguments, so options and clicks gathered before the error are
// dropped.
ParsedArguments failure(std::string message) {
    ParsedArguments parsed;
    parsed.outcome = ParsedArguments::Outcome::Error;
    parsed.error = std::move(message);
    return parsed;
}

} // namespace

// Splits at the first lower-case x: 4995x3870 gives 4995 and 3870, while 10x20x30 fails because
// the height "20x30" is not read to its end. The width is checked first, so when both sides are
// bad the error names the width.
std::optional<QSizeF> parseSize(std::string_view text, std::string& error) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) {
        error = "expected WxH, such as 4995x3870";
        return std::nullopt;
    }
    const auto width = parseLength(text.substr(0, x), "width", error);
    if (!width)
        return std::nullopt;
    const auto height = parseLength(text.substr(x + 1), "height", error);
    if (!height)
        return std::nullopt;
    return QSizeF(*width, *height);
}

std::optional<Color> parseColor(std::string_view text, std::string& error) {
    const bool hex = text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    if (!hex) {
        error = "expected RRGGBB, six hexadecimal digits, such as EFEFEF";
        return std::nullopt;
    }
    // The six digits checked above always fit and parse, so the result of from_chars needs no
    // look. FF8000 becomes 0xFF8000, which the shifts split into 255, 128 and 0.
    unsigned rgb = 0;
    std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    return Color::fromRgb(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

std::optional<std::uint64_t> parseCount(std::string_view text, std::string& error) {
    // Letting only digits through refuses signs, spaces and trailing text at once, so "-1" and "5
    // " get this message. What is left to go wrong is the size: 18446744073709551616 is one too
    // many for 64 bits.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    if (!digits) {
        error = "expected a positive whole number";
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        error =
            "too large (at most " + std::to_string(std::numeric_limits<std::uint64_t>::max()) + ")";
        return std::nullopt;
    }
    if (ec != std::errc() || end != text.data() + text.size()) {
        error = "expected a positive whole number";
        return std::nullopt;
    }
    if (value == 0) {
        error = "calls are counted from 1";
        return std::nullopt;
    }
    return value;
}

namespace {

// One long option of the command line, as getopt_long is given it.
struct LongOption {
    // A new kind needs its own case in takesValue, valueName and parseArguments. One they do not
    // mention takes a value, is shown as N and is read as a call number for --fail-at.
    enum class Kind { Help, Version, State, Size, Png, FailAt, BackColor };
    std::string name; // with its leading "--"
    Kind kind;
    // Points into the project's forms, so the project must outlive the options; null for the other
    // kinds.
    const FormDescription* form = nullptr; // for Size
};

// What getopt_long returns for a long option: past every character, so that
// no option's code is a short option's.
constexpr int FirstLongCode = 256;
// What it returns for an argument that is no option (optstring's leading '-').
constexpr int ClickCode = 1;

std::vector<LongOption> longOptions(const ProjectDescription& project) {
    using Kind = LongOption::Kind;
    // An option's place in this list is its code less FirstLongCode. The six fixed options take
    // 256 to 261, so the first form's size option is 262.
    std::vector<LongOption> options = {
        {"--help", Kind::Help}, {"--version", Kind::Version}, {"--state", Kind::State},
        {"--png", Kind::Png},   {"--fail-at", Kind::FailAt},  {"--back-color", Kind::BackColor},
    };
    for (const FormDescription& form : project.forms)
        options.push_back({sizeOption(form), Kind::Size, &form});
    return options;
}

bool takesValue(LongOption::Kind kind) {
    using Kind = LongOption::Kind;
    return kind != Kind::Help && kind != Kind::Version && kind != Kind::State;
}

// getopt_long's table for options, ending in its zero row. Each option has a
// code of its own, so that a name that begins two of them is ambiguous.
std::vector<option> getoptTable(const std::vector<LongOption>& options) {
    std::vector<option> table;
    // The table borrows each name's characters, past the "--" that getopt_long does not expect.
    // The options must therefore outlive the table and stay unmoved and unchanged while it is
    // used.
    for (std::size_t i = 0; i < options.size(); ++i)
        table.push_back({options[i].name.c_str() + 2,
                         takesValue(options[i].kind) ? required_argument : no_argument, nullptr,
                         FirstLongCode + int(i)});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// What is wrong with an argument getopt_long refused without naming an
// option: no option of that name, or a name that begins several.
std::string refusal(const std::vector<LongOption>& options, std::string_view arg) {
    if (!arg.starts_with("--"))
        return "unknown option " + quotedForMessage(arg);
    // Only the part before '=' is compared and shown. With forms Form1 and Form2, "--f=3" is cut
    // to "--f" and listed as possibly --fail-at, --form1 or --form2.
    const std::string_view name = arg.substr(0, arg.find('='));
    std::string could;
    if (name.size() > 2) // "--" begins every option and names none
        for (const LongOption& option : options)
            if (option.name.starts_with(name))
                could += " " + option.name;
    if (could.empty())
        return "unknown option " + quotedForMessage(name);
    return "option " + quotedForMessage(name) + " is ambiguous (could be" + could + ")";
}

const char* valueName(LongOption::Kind kind) {
    using Kind = LongOption::Kind;
    return kind == Kind::Size        ? "WxH"
           : kind == Kind::Png       ? "DIR"
           : kind == Kind::BackColor ? "RRGGBB"
                                     : "N";
}

} // namespace

ParsedArguments parseArguments(const std::vector<std::string_view>& args,
                               const ProjectDescription& project) {
    using Kind = LongOption::Kind;
    ParsedArguments parsed;
    TraceOptions& o = parsed.options;
    const std::vector<LongOption> options = longOptions(project);
    const std::vector<option> table = getoptTable(options);
    std::set<std::string> seen;

    // getopt_long reads a C argument vector, the program's name first.
    std::vector<std::string> strings{"linecircle-trace"};
    // The arguments are copied because getopt_long wants writable, null-terminated strings, which
    // a string_view does not promise. argv points into these copies, so strings must not change
    // once it is filled.
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : strings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = int(strings.size());

    // Clicks are kept in the order given, repeats included, unlike options, which may be given
    // once.
    const auto click = [&](std::string_view arg) {
        const auto c = parseClick(arg, project);
        if (c)
            o.clicks.push_back(*c);
        return c.has_value();
    };
    const auto unknownClick = [&](std::string_view arg) {
        return failure("unknown click " + quotedForMessage(arg) + " (a click is " +
                       knownClicks(project) + ")");
    };

    // '-': clicks come back in their place among the options; ':' a missing
    // value is told apart, and getopt_long prints nothing (opterr): the tool's
    // stderr waits a bounded time, and the messages are the tool's.
    optind = 0; // starts over, its state forgotten
    opterr = 0;
    for (;;) {
        // Remembers which argument is about to be read, because getopt_long has usually moved
        // optind on by the time it reports a refusal. Before the first call optind is 0, but
        // reading begins at 1, after the program's name.
        const int previous = optind == 0 ? 1 : optind;
        const int code = getopt_long(argc, argv.data(), "-:h", table.data(), nullptr);
        if (code == -1)
            break;
        if (code == ClickCode) {
            if (!click(optarg))
                return unknownClick(optarg);
            continue;
        }
        // Help wins over whatever follows it, since later arguments are not looked at; an error
        // before it has already been returned.
        if (code == 'h') {
            parsed.outcome = ParsedArguments::Outcome::Help;
            return parsed;
        }
        if (code == '?' || code == ':') {
            // optopt: the option concerned, where getopt_long could name one.
            const std::string_view arg = argv[previous];
            // A known long option used wrongly leaves its own code in optopt. "--state=1" comes
            // back as '?' with 258, index 2, and takes no value; a final "--png" comes back as ':'
            // with 259, index 3, and needs one.
            if (optopt >= FirstLongCode) {
                const LongOption& option = options[std::size_t(optopt - FirstLongCode)];
                if (code == ':')
                    return failure("option " + option.name + " needs a value (" +
                                   valueName(option.kind) + ")");
                return failure("option " + option.name + " takes no value");
            }
            // A small non-zero optopt is the character of an unknown short option, such as x for
            // "-x". Zero means an unknown or ambiguous long name, which refusal tells apart.
            if (optopt != 0)
                return failure("unknown option " +
                               quotedForMessage(std::string("-") + char(optopt)));
            return failure(refusal(options, arg));
        }
        const LongOption& option = options[std::size_t(code - FirstLongCode)];
        if (option.kind == Kind::Help || option.kind == Kind::Version) {
            parsed.outcome = option.kind == Kind::Help ? ParsedArguments::Outcome::Help
                                                       : ParsedArguments::Outcome::Version;
            return parsed;
        }
        // The full name is recorded, not what was typed, so "--st --state" counts as given twice.
        if (!seen.insert(option.name).second)
            return failure("option " + option.name + " given twice");
        std::string error;
        // optarg is null for an option without a value, and a string_view must not be built from
        // null.
        const std::string_view value = optarg ? optarg : "";
        if (option.kind == Kind::State) {
            o.state = true;
        } else if (option.kind == Kind::Size) {
            const auto size = parseSize(value, error);
            if (!size)
                return failure("bad size " + quotedForMessage(value) + " for " + option.name +
                               ": " + error);
            o.clientTwips[option.form->name] = *size;
        } else if (option.kind == Kind::Png) {
            // "--png=" reaches this point with an empty value, which getopt_long accepts as a
            // value.
            if (value.empty())
                return failure("option --png needs a directory");
            o.pngDir = std::string(value);
        } else if (option.kind == Kind::BackColor) {
            const auto color = parseColor(value, error);
            if (!color)
                return failure("bad colour " + quotedForMessage(value) +
                               " for --back-color: " + error);
            o.backColor = *color;
        } else {
            const auto count = parseCount(value, error);
            if (!count)
                return failure("bad call number " + quotedForMessage(value) +
                               " for --fail-at: " + error);
            o.failAt = *count;
        }
    }
    // After "--", every argument is a click.
    for (int i = optind; i < argc; ++i)
        if (!click(argv[i]))
            return unknownClick(argv[i]);
    // The outcome is still Run, its default. An empty list of clicks is not an error here.
    return parsed;
}

std::string usageLine(const ProjectDescription& project) {
    std::string line = "linecircle-trace";
    for (const FormDescription& form : project.forms)
        line += " [" + sizeOption(form) + " WxH]";
    return line + " [--state] [--png DIR] [--fail-at N] [--back-color RRGGBB] CLICK...";
}

std::string helpText(const ProjectDescription& project) {
    // An option and its value, then what it does from the 18th column.
    const auto option = [](const std::string& name, const std::string& what) {
        // Two spaces and a name padded to 15 put the text in the 18th column: "--png DIR" has 9
        // characters and gets 6 spaces. A name of 14 or more still gets one space but pushes its
        // text to the right, which is why the 19 characters of "--back-color RRGGBB" stand on a
        // line of their own below.
        constexpr std::size_t Column = 15;
        return "  " + name + std::string(Column - std::min(Column - 1, name.size()), ' ') + what +
               "\n";
    };
    const auto number = [](double twips) { return std::to_string(std::lround(twips)); };

    std::string sizes;
    std::string pictures;
    for (std::size_t i = 0; i < project.forms.size(); ++i) {
        const FormDescription& form = project.forms[i];
        // The default sizes are computed from each form's description with the backend's default
        // mapping, so the help follows the forms.
        const QSizeF designed =
            HeadlessBackend::designedClientTwips(form, HeadlessBackend::Options{}.mapping);
        sizes += option(sizeOption(form) + " WxH",
                        std::string(form.name) + "'s client size in twips when it loads (default " +
                            number(designed.width()) + "x" + number(designed.height()) + ")");
        // Joins the names as a sentence does: "A and B" for two forms, "A, B and C" for three.
        if (i > 0)
            pictures += i + 1 == project.forms.size() ? " and " : ", ";
        pictures += std::string("DIR/") + form.name + ".png";
    }

    // The exit statuses at the end are written out by hand, so a change to TraceExit has to be
    // made here too.
    return "usage: " + usageLine(project) +
           "\n"
           "\n"
           "Runs linecircle's two windows without a display and prints every event and every\n"
           "call into a window, one a line, as it happens.\n"
           "\n" +
           option("CLICK", "one activation of a button, run in the order given after start-up:") +
           option("", knownClicks(project)) + sizes +
           option("", "each side at most " + number(MaxClientTwips) + " (32767 pixels at 15 " +
                          "twips a pixel)") +
           option("--state", "after the last click, print each window's state record") +
           option("--png DIR", "write " + pictures + ": each client area after the") +
           option("", "clicks, buttons included, at 15 twips a pixel") +
           option("--fail-at N", "the N-th call into a window (from 1, start-up included) fails") +
           "  --back-color RRGGBB\n" +
           option("", "the windows' background (default " + hexOf(UnthemedBackColor) +
                          ", the toolkit's own window") +
           option("", "colour; give a desktop theme's to match its windows)") +
           option("-h, --help", "print this and exit") +
           option("--version", "print the version and exit") +
           "\n"
           "An option's value follows it or an '=' (--png=DIR); a long option may be cut\n"
           "short while it stays unambiguous (--st); -- ends the options.\n"
           "\n"
           "Exit status: 0 done, 1 run-time error (reported on stderr), 2 bad arguments,\n"
           "3 output could not be written (stdout, DIR or a picture), 4 too few open\n"
           "files allowed (ulimit -n).\n";
}

std::string hexOf(Color c) {
    // Room for six digits and the terminating null, which is enough while each component is 0 to
    // 255. The digits are upper case and parseColor reads them back to the same colour.
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", c.red(), c.green(), c.blue());
    return text;
}

std::string versionLine() {
    return std::string("linecircle-trace ") + LINECIRCLE_VERSION;
}

} // namespace lc::trace
