#include "TraceRun.h"

#include "app/Project.h"
#include "platform/Form.h"
#include "platform/HeadlessBackend.h"
#include "platform/Runtime.h"
#include "surface/Surface.h"
#include "tools/PngExport.h"
#include "tools/StateFormat.h"
#include "tools/TraceFormat.h"

#include <ostream>

namespace lc::trace {

int runTrace(const TraceOptions& options, std::ostream& out, std::ostream& err) {
    const ProjectDescription& project = Project();
    HeadlessBackend::Options backendOptions;
    backendOptions.clientTwips = options.clientTwips;
    backendOptions.failAt = options.failAt;
    const TwipMapping mapping = backendOptions.mapping;

    HeadlessBackend backend(backendOptions);
    backend.setKeepLog(false); // streamed, never kept: long runs stay small
    // Flushed line by line, so what was printed is all that ran.
    backend.setListener([&out](const HeadlessBackend::Entry& entry) {
        out << formatEntry(entry) << '\n' << std::flush;
    });

    Runtime runtime(project, backend);
    runtime.startUp();
    for (const TraceClick& click : options.clicks) {
        if (runtime.ended())
            break;
        runtime.click(click.form, click.button);
    }
    if (backend.error()) {
        err << "run-time error: " << backend.error()->what() << '\n' << std::flush;
        return ExitRuntimeError;
    }

    if (options.state)
        for (const FormDescription& d : project.forms)
            if (const Form* form = runtime.findLoaded(d.name))
                if (const auto line = stateLine(*form))
                    out << *line << '\n';
    out << std::flush;
    if (!out) {
        err << "linecircle-trace: cannot write to standard output\n";
        return ExitOutputFailed;
    }

    if (options.pngDir)
        for (const FormDescription& d : project.forms) {
            const auto view = backend.window(d.name);
            if (!view)
                continue;
            std::string error;
            if (!writePng(clientAreaWithButtons(d, view->surface->image(), mapping),
                          *options.pngDir, d.name, error)) {
                err << "linecircle-trace: " << error << '\n';
                return ExitOutputFailed;
            }
        }
    return ExitOk;
}

} // namespace lc::trace
