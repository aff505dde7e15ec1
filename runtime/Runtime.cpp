/*
 * Runs start-up and button activations as handlers on forms that are created on demand, one slot
 * per entry of project_.forms. Both go through dispatch, which catches a RuntimeError, waits until
 * the drawing is on the screen and then reports the error. After that ended_ stops dispatch from
 * running anything more, while lookups by name still work.
 */
#include "Runtime.h"

#include "runtime/Backend.h"
#include "runtime/Form.h"
#include "runtime/WindowPeer.h"

#include <string>

namespace lc {

Runtime::Runtime(const ProjectDescription& project, Backend& backend,
                 std::optional<std::uint64_t> failAt)
    : project_(project), backend_(backend), objects_(project.forms.size()), failAt_(failAt) {}

Runtime::~Runtime() = default;

const ButtonDescription* findButton(const FormDescription& form, std::string_view name) {
    for (const ButtonDescription& b : form.buttons)
        if (name == b.name)
            return &b;
    return nullptr;
}

template <typename F> void Runtime::dispatch(F&& handler) {
    if (ended_)
        return;
    try {
        handler();
    } catch (const RuntimeError& error) {
        // Set before the peers and the backend are called, so that an activation arriving from
        // inside those calls is dropped.
        ended_ = true;
        confirmDrawing();
        backend_.reportError(error);
        return;
    }
    confirmDrawing();
}

// A handler has ended: before the next event is handled, everything it drew
// is on the screen.
void Runtime::confirmDrawing() {
    for (const auto& object : objects_)
        if (WindowPeer* peer = object ? object->peer({}) : nullptr)
            peer->confirm();
}

bool Runtime::startUp() {
    dispatch([this] {
        Form& first = formObject(project_.forms.front().name);
        show(first);
        // Comes after show, which gives the form its peer and runs its load handler.
        first.peer({})->activate();
    });
    return !ended_;
}

void Runtime::click(Form& form, const ButtonDescription& button) {
    dispatch([&] {
        backend_.onEvent(Event{form.name(), EventKind::Click, button.name});
        button.click(form);
    });
}

bool Runtime::click(std::string_view formName, std::string_view buttonName) {
    Form* form = findLoaded(formName);
    const ButtonDescription* button = form ? findButton(form->description(), buttonName) : nullptr;
    if (!button)
        return false;
    click(*form, *button);
    // True means the button was found; once the program has ended its handler does not run.
    return true;
}

Form& Runtime::formObject(std::string_view name) {
    for (std::size_t i = 0; i < project_.forms.size(); ++i) {
        const FormDescription& d = project_.forms[i];
        if (name != d.name)
            continue;
        if (!objects_[i]) {
            objects_[i] = d.create();
            objects_[i]->attach({}, *this, d);
        }
        return *objects_[i];
    }
    throw RuntimeError(ErrorKind::InvalidArgument, "no window class " + std::string(name));
}

Form* Runtime::findLoaded(std::string_view name) const {
    for (const auto& object : objects_)
        if (object && object->loaded() && name == object->name())
            return object.get();
    return nullptr;
}

Status Runtime::admitCall(const Form& form, const CallArgs& call) {
    ++calls_;
    // The failing call is recorded too. With failAt 3, calls 1 and 2 return Ok, the third is
    // recorded and returns Failed, and the fourth returns Ok again.
    backend_.onCall(Call{form.name(), call});
    return (failAt_ && calls_ == *failAt_) ? Status::Failed : Status::Ok;
}

void Runtime::load(Form& form) {
    // The peer is set first so that the load handler already has a window to draw in, and the Load
    // event precedes whatever that handler records.
    form.setPeer({}, backend_.createWindow(form, *this));
    backend_.onEvent(Event{form.name(), EventKind::Load});
    form.description().load(form);
}

void Runtime::show(Form& form) {
    if (!form.loaded())
        load(form);
    form.peer({})->show();
    backend_.onEvent(Event{form.name(), EventKind::Visible});
}

} // namespace lc
