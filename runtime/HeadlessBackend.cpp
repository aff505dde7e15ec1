/*
 * Stands in for the window system without a screen: windows are objects with an in-memory surface,
 * and showing or activating them only changes their view state. Calls and events pass through
 * record, which logs them and hands them to a listener. The windows enter themselves in the
 * backend's list, which is how window finds them by name.
 */
#include "HeadlessBackend.h"

#include "runtime/ButtonLayout.h"
#include "runtime/Form.h"
#include "runtime/FormPens.h"
#include "runtime/ProjectDescription.h"
#include "runtime/WindowPeer.h"
#include "surface/Surface.h"

#include <algorithm>
#include <cmath>

namespace lc {

// Keeps a reference to the backend and removes itself from its list when destroyed, so the backend
// must outlive its windows.
class HeadlessBackend::Window : public WindowPeer {
public:
    Window(HeadlessBackend& owner, const FormDescription& d, QSizeF twips,
           const TwipMapping& mapping, Color unsetBackColor)
        : owner_(owner), name_(d.name), twips_(twips),
          surface_(mapping, deviceSize(twips, mapping), pensOf(d, unsetBackColor)) {
        // The name is copied, and stays empty for a form without buttons; activate then reports an
        // empty focus.
        if (const auto order = tabOrder(d); !order.empty())
            firstButton_ = order.front()->name;
        owner_.windows_.push_back(this);
    }
    ~Window() override { std::erase(owner_.windows_, this); }

    void show() override { view_.visible = true; }
    void activate() override {
        // Clears the flag on every window first, so that at most one is active.
        for (Window* w : owner_.windows_)
            w->view_.active = false;
        view_.active = true;
        view_.focusedButton = firstButton_;
    }
    double clientWidthTwips() const override { return twips_.width(); }
    double clientHeightTwips() const override { return twips_.height(); }
    Surface& surface() override { return surface_; }
    // Nothing to do: the figure is already in the surface, and there is no screen to bring up to
    // date.
    void flush(const Figure&) override {}

    const std::string& name() const { return name_; }
    WindowView view() const {
        WindowView v = view_;
        // Points at the live surface, not a copy: later drawing shows through it, and it dangles
        // once the window is gone.
        v.surface = &surface_;
        return v;
    }

private:
    // Rounds up so that a partly covered pixel still gets room: 266.2 device pixels become 267.
    // Negative sizes become 0, and the cap is applied while the value is still a double, because
    // converting one too large for int is undefined.
    static QSize deviceSize(QSizeF twips, const TwipMapping& m) {
        const double w = std::max(0.0, m.lengthToDevice(twips.width()));
        const double h = std::max(0.0, m.lengthToDevice(twips.height()));
        const double side = HeadlessBackend::MaxImageSide;
        return QSize(int(std::min(std::ceil(w), side)), int(std::min(std::ceil(h), side)));
    }

    HeadlessBackend& owner_;
    std::string name_;
    QSizeF twips_;
    Surface surface_;
    std::string firstButton_;
    WindowView view_;
};

HeadlessBackend::HeadlessBackend(Options options) : options_(std::move(options)) {}

HeadlessBackend::~HeadlessBackend() = default;

// Goes through whole logical pixels and back, so the size in twips is that of the pixel size and
// may differ slightly from the designed one.
QSizeF HeadlessBackend::designedClientTwips(const FormDescription& form,
                                            const TwipMapping& mapping) {
    const QSize px = mapping.logicalSize(form.clientWidth, form.clientHeight);
    return QSizeF(mapping.twipsOf(px.width()), mapping.twipsOf(px.height()));
}

std::unique_ptr<WindowPeer> HeadlessBackend::createWindow(Form& form, Runtime&) {
    const FormDescription& d = form.description();
    // A size given in the options under the form's name wins over the designed one.
    const auto given = options_.clientTwips.find(d.name);
    const QSizeF twips = given != options_.clientTwips.end()
                             ? given->second
                             : designedClientTwips(d, options_.mapping);
    return std::make_unique<Window>(*this, d, twips, options_.mapping, options_.unsetBackColor);
}

// The listener hears every entry even when the log is switched off.
void HeadlessBackend::record(const Entry& entry) {
    if (keepLog_)
        log_.push_back(entry);
    if (listener_)
        listener_(entry);
}

void HeadlessBackend::onCall(const Call& call) {
    // Counts calls whether or not they are logged; events are not counted.
    ++callCount_;
    record(call);
}

void HeadlessBackend::onEvent(const Event& event) {
    record(event);
}

// Keeps only the latest error, for the caller to look up; nothing is printed.
void HeadlessBackend::reportError(const RuntimeError& error) {
    error_ = error;
}

void HeadlessBackend::setListener(std::function<void(const Entry&)> listener) {
    listener_ = std::move(listener);
}

// Reads the log, so calls made while logging was off are missing here, though callCount_ includes
// them.
std::vector<Call> HeadlessBackend::calls() const {
    std::vector<Call> out;
    for (const Entry& e : log_)
        if (const Call* c = std::get_if<Call>(&e))
            out.push_back(*c);
    return out;
}

std::vector<Call> HeadlessBackend::calls(std::string_view form) const {
    std::vector<Call> out;
    // The string_view on the left makes this a comparison of the text, not of the pointers.
    for (const Entry& e : log_)
        if (const Call* c = std::get_if<Call>(&e); c && form == c->form)
            out.push_back(*c);
    return out;
}

// Finds only windows that exist now, taking the earliest created if several share the name.
std::optional<HeadlessBackend::WindowView> HeadlessBackend::window(std::string_view form) const {
    for (const Window* w : windows_)
        if (w->name() == form)
            return w->view();
    return std::nullopt;
}

} // namespace lc
