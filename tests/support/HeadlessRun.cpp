/*
 * Builds a headless backend from a test's options, starts the project on it, and hands out the
 * forms and window images.
 */
#include "HeadlessRun.h"

#include "app/Project.h"
#include "surface/Surface.h"

namespace lc::test {

HeadlessBackend::Options optionsFor(const HeadlessRun::Options& options) {
    HeadlessBackend::Options o;
    // An extent left unset adds no entry to clientTwips.
    if (options.form1)
        o.clientTwips["Form1"] = *options.form1;
    if (options.form2)
        o.clientTwips["Form2"] = *options.form2;
    o.mapping = options.mapping;
    o.unsetBackColor = options.unsetBackColor;
    return o;
}

// The runtime is built on *backend_, so backend_ must be declared first; it is then also destroyed
// last.
HeadlessRun::HeadlessRun(const Options& options)
    : backend_(std::make_unique<HeadlessBackend>(optionsFor(options))),
      runtime_(std::make_unique<Runtime>(Project(), *backend_, options.failAt)) {
    started_ = runtime_->startUp();
}

bool HeadlessRun::click(std::string_view form, std::string_view button) {
    return runtime_->click(form, button);
}

Form1& HeadlessRun::form1() {
    return static_cast<Form1&>(runtime_->formObject("Form1"));
}
Form2& HeadlessRun::form2() {
    return static_cast<Form2&>(runtime_->formObject("Form2"));
}

// Refers to the surface's own image, so take a copy() to keep a picture past later drawing.
const QImage& HeadlessRun::image(std::string_view form) const {
    return backend_->window(form)->surface->image();
}

} // namespace lc::test
