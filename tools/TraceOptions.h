#pragma once

#include "core/Color.h"
#include "runtime/ExitStatus.h"

#include <QSizeF>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lc {
struct ProjectDescription;
}

namespace lc::trace {

// The tool's own exit statuses, after those of ExitStatus.
enum TraceExit : int {
    ExitBadArguments = 2,
    ExitOutputFailed = 3, // stdout or a picture could not be written
    ExitTooFewFiles = 4,  // the limit of open files is too low for the tool to start
};

// One activation of a button, as named on the command line (Form1.Command4).
struct TraceClick {
    std::string form;
    std::string button;
    friend bool operator==(const TraceClick&, const TraceClick&) = default;
};

// The window colour of the toolkit's own palette, where no desktop theme sets
// one: what a real window's BackColor is on an unthemed desktop.
inline constexpr Color UnthemedBackColor = Color::fromRgb(0xEF, 0xEF, 0xEF);
// RRGGBB as six hexadecimal digits.
std::string hexOf(Color c);

struct TraceOptions {
    std::map<std::string, QSizeF> clientTwips; // by window class name
    bool state = false;
    std::optional<std::string> pngDir;
    std::optional<std::uint64_t> failAt;
    Color backColor = UnthemedBackColor;
    std::vector<TraceClick> clicks;
};

// The largest client side a real window can report: 32767 pixels, the window
// system's limit, at 15 twips a pixel. Larger sizes are refused.
constexpr double MaxClientTwips = 32767 * 15.0;

struct ParsedArguments {
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Run;
    TraceOptions options; // for Run
    std::string error;    // for Error: what is wrong, one line, without the usage
};

// The command line without the program name. Windows and buttons are those of
// project; each window has a size option named after it (--form1 for Form1).
ParsedArguments parseArguments(const std::vector<std::string_view>& args,
                               const ProjectDescription& project);

// A client size "WxH" in twips: two decimal numbers from 0 to MaxClientTwips.
// Sets error to what is wrong otherwise.
std::optional<QSizeF> parseSize(std::string_view text, std::string& error);
// A colour "RRGGBB", six hexadecimal digits. Sets error to what is wrong otherwise.
std::optional<Color> parseColor(std::string_view text, std::string& error);
// A positive whole number. Sets error to what is wrong otherwise.
std::optional<std::uint64_t> parseCount(std::string_view text, std::string& error);

std::string usageLine(const ProjectDescription& project);
std::string helpText(const ProjectDescription& project);
// "linecircle-trace <version>", the project's version.
std::string versionLine();

} // namespace lc::trace
