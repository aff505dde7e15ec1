/*
 * Runs the project on the headless backend and turns what happens into printed lines, optional PNG
 * files and an exit status. The listener formats each backend entry and writes it at once; a
 * failed write throws through the running handler up to runTrace, which turns it into a status.
 * Clicks come first, then state lines, then pictures, and a failure in one stage skips the later
 * ones. The size check and the drawing both use the backend's default twip mapping, so they must
 * keep agreeing on it.
 */
#include "TraceRun.h"

#include "app/Project.h"
#include "runtime/CallFormat.h"
#include "runtime/Form.h"
#include "runtime/HeadlessBackend.h"
#include "runtime/Runtime.h"
#include "surface/Surface.h"
#include "tools/OutputDirectory.h"
#include "tools/PngExport.h"
#include "tools/StateFormat.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <ostream>
#include <system_error>

namespace lc::trace {

namespace {

// Thrown by the first line that cannot be written: it unwinds the running
// handler, so that nothing more runs for output nobody gets.
struct OutputFailed {
    int error; // errno of the failed write, 0 if unknown
};

void writeLine(std::ostream& out, const std::string& line) {
    // Cleared first, so that an errno left by some earlier call is not reported as the reason for
    // this write.
    errno = 0;
    // Without the flush the line could sit in the stream's buffer, and a failure would show only
    // at some later line.
    out << line << '\n' << std::flush;
    if (!out)
        throw OutputFailed{errno};
}

// Goes to err because out has already failed. An error of 0 leaves the reason out, as the message
// for 0 would describe success.
int reportOutputFailed(std::ostream& err, int error) {
    err << "linecircle-trace: cannot write to standard output";
    if (error != 0)
        err << ": " << std::generic_category().message(error);
    err << '\n' << std::flush;
    return ExitOutputFailed;
}

} // namespace

namespace {
// A window's picture in pixels, as the headless backend makes it (before any cut).
QSizeF pictureSize(const TraceOptions& options, const FormDescription& d,
                   const TwipMapping& mapping) {
    // A size given for the form's name wins over the designed one.
    const auto given = options.clientTwips.find(d.name);
    const QSizeF twips = given != options.clientTwips.end()
                             ? given->second
                             : HeadlessBackend::designedClientTwips(d, mapping);
    // Part of a pixel counts as a whole one, and a negative length becomes 0. At 15 twips a pixel,
    // 4810 twips are 320.67 pixels, so the side is 321.
    return QSizeF(std::ceil(std::max(0.0, mapping.lengthToDevice(twips.width()))),
                  std::ceil(std::max(0.0, mapping.lengthToDevice(twips.height()))));
}

// Counts four bytes a pixel and rounds up: 1000 x 1000 pixels are 4000000 bytes, about 3.8 MiB,
// shown as 4.
std::string mebibytes(QSizeF pixels) {
    return std::to_string(std::lround(std::ceil(pixels.width() * pixels.height() * 4 / (1 << 20))));
}

// A picture the system would not give memory for: said before anything runs,
// with the system's reason, rather than as an empty picture at the end.
std::optional<std::string> unallocatedPicture(const TraceOptions& options,
                                              const HeadlessBackend& backend,
                                              const TwipMapping& mapping) {
    for (const FormDescription& d : Project().forms) {
        const auto view = backend.window(d.name);
        const QSizeF size = pictureSize(options, d, mapping);
        // A null image means failure only where there should be pixels: a form without a window,
        // or one with a zero side, is passed over.
        if (!view || !view->surface->pixels().isNull() || size.isEmpty())
            continue;
        return "cannot make " + std::string(d.name) + "'s picture of " +
               std::to_string(long(size.width())) + " x " + std::to_string(long(size.height())) +
               " pixels (" + mebibytes(size) + " MiB): " + std::generic_category().message(ENOMEM);
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string> pictureSizeError(const TraceOptions& options) {
    if (!options.pngDir)
        return std::nullopt;
    // The same default mapping that runTrace gets, since it leaves that option unchanged.
    const TwipMapping mapping = HeadlessBackend::Options{}.mapping;
    constexpr int Side = HeadlessBackend::MaxImageSide;
    for (const FormDescription& d : Project().forms) {
        const QSizeF size = pictureSize(options, d, mapping);
        const double w = size.width(), h = size.height();
        // Each side is tested on its own, and a side of exactly the limit still fits.
        if (w <= Side && h <= Side)
            continue;
        // The byte count is multiplied as long, not int, before it is divided into MiB. The twips
        // limit is the pixel limit times the scale: 1000 pixels at 15 twips would read 15000.
        return "--png: " + std::string(d.name) + "'s picture would be " + std::to_string(long(w)) +
               " x " + std::to_string(long(h)) + " pixels at " +
               std::to_string(std::lround(mapping.twipsPerPixel())) +
               " twips a pixel, larger than the " + "largest picture (" + std::to_string(Side) +
               " x " + std::to_string(Side) + " pixels, " +
               std::to_string(long(Side) * Side * 4 / (1 << 20)) + " MiB; at most " +
               std::to_string(std::lround(Side * mapping.twipsPerPixel())) + " twips a side)";
    }
    return std::nullopt;
}

int reportClosedOutput(std::ostream& err) {
    err << "linecircle-trace: cannot write to standard output: it was closed when the tool "
           "started\n"
        << std::flush;
    return ExitOutputFailed;
}

int writeOut(std::ostream& out, std::ostream& err, const std::string& text) {
    errno = 0;
    out << text << std::flush;
    return out ? ExitOk : reportOutputFailed(err, errno);
}

int runTrace(const TraceOptions& options, std::ostream& out, std::ostream& err) {
    // Before anything runs: a run whose pictures cannot be kept is not worth its time.
    std::optional<OutputDirectory> pngDir;
    if (options.pngDir) {
        // Filled only when pictures are asked for, so the later tests of pngDir also tell whether
        // to make any.
        pngDir.emplace(*options.pngDir);
        std::string error;
        if (!pngDir->prepare(error)) {
            err << "linecircle-trace: " << error << '\n' << std::flush;
            return ExitOutputFailed;
        }
    }

    const ProjectDescription& project = Project();
    HeadlessBackend::Options backendOptions;
    backendOptions.clientTwips = options.clientTwips;
    backendOptions.unsetBackColor = options.backColor;
    // Kept for the picture steps below, so the buttons are placed at the same scale as the
    // surface.
    const TwipMapping mapping = backendOptions.mapping;

    HeadlessBackend backend(backendOptions);
    backend.setKeepLog(false); // streamed, never kept: long runs stay small
    // Flushed line by line, so what was printed is all that ran.
    backend.setListener(
        [&out](const HeadlessBackend::Entry& entry) { writeLine(out, formatEntry(entry)); });

    Runtime runtime(project, backend, options.failAt);
    try {
        // Inside the try, because starting up can already produce entries, and so a failed write.
        runtime.startUp();
        if (pngDir)
            if (const auto error = unallocatedPicture(options, backend, mapping)) {
                err << "linecircle-trace: " << *error << '\n' << std::flush;
                return ExitOutputFailed;
            }
        for (const TraceClick& click : options.clicks) {
            // Tested before each click: once the program has ended, the clicks left over are
            // dropped without an error.
            if (runtime.ended())
                break;
            runtime.click(click.form, click.button);
        }
        // The backend holds the run-time error instead of throwing it here, so it has to be asked
        // for. Returning now leaves out the state lines and pictures.
        if (backend.error()) {
            err << "run-time error: " << backend.error()->what() << '\n' << std::flush;
            return ExitRuntimeError;
        }
        if (options.state)
            for (const FormDescription& d : project.forms)
                if (const Form* form = runtime.findLoaded(d.name))
                    if (const auto line = stateLine(*form))
                        writeLine(out, *line);
    } catch (const OutputFailed& failure) {
        // Reached from the listener and from the state lines alike, as both write through
        // writeLine.
        return reportOutputFailed(err, failure.error);
    }

    if (pngDir)
        for (const FormDescription& d : project.forms) {
            // A form that has no window in the backend gets no file, and that is not an error.
            const auto view = backend.window(d.name);
            if (!view)
                continue;
            std::string error;
            // The buttons are drawn on a copy, and the encoding needs memory too.
            bool written = false;
            // Covers drawing and encoding together. A null picture made from a surface that has
            // pixels is treated as lack of memory too, so both cases end in the same message.
            try {
                const QImage picture = clientAreaWithButtons(d, view->surface->image(), mapping);
                if (picture.isNull() && !view->surface->pixels().isNull())
                    throw std::bad_alloc();
                written = writePng(picture, *pngDir, d.name, error);
            } catch (const std::bad_alloc&) {
                error = "cannot write " + std::string(d.name) +
                        ".png: " + std::generic_category().message(ENOMEM);
            }
            // The first picture that fails ends the run; the forms after it are not tried.
            if (!written) {
                err << "linecircle-trace: " << error << '\n' << std::flush;
                return ExitOutputFailed;
            }
        }
    return ExitOk;
}

} // namespace lc::trace
