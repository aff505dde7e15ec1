/*
 * Carries out the calls a program makes into a window. Each goes to the run time for admission
 * before it takes effect; drawing then runs on the peer's surface, and the resulting figure is
 * flushed to the screen. Reading and drawing need a peer, which exists once the window is loaded.
 */
#include "Form.h"

#include "runtime/ProjectDescription.h"
#include "runtime/Runtime.h"
#include "runtime/WindowPeer.h"
#include "surface/Surface.h"

namespace lc {

Form::Form() = default;
// Defined here because deleting the peer needs WindowPeer's full type, which the header only
// declares.
Form::~Form() = default;

// Keeps bare pointers, so both arguments must outlive the form; name() and admitCall() follow them
// unchecked.
void Form::attach(RuntimeKey, Runtime& runtime, const FormDescription& description) {
    runtime_ = &runtime;
    description_ = &description;
}

void Form::setPeer(RuntimeKey, std::unique_ptr<WindowPeer> peer) {
    peer_ = std::move(peer);
}

const char* Form::name() const {
    return description_->name;
}

Status Form::admitCall(const CallArgs& call) {
    return runtime_->admitCall(*this, call);
}

Status Form::Show() {
    if (admitCall(ShowCall{}) != Status::Ok)
        return Status::Failed;
    // Admitted first, so calls made by the window's Load are recorded after this Show.
    runtime_->show(*this);
    return Status::Ok;
}

// A reading call: recorded with the value it reads, which the caller gets only
// if the call succeeds.
template <typename Record, typename T> Status Form::read(T value, T& out) {
    if (admitCall(Record{value}) != Status::Ok)
        return Status::Failed;
    out = value;
    return Status::Ok;
}

Status Form::ScaleWidth(float& out) {
    return peer_ ? read<ScaleWidthCall>(float(peer_->clientWidthTwips()), out) : Status::Failed;
}

Status Form::ScaleHeight(float& out) {
    return peer_ ? read<ScaleHeightCall>(float(peer_->clientHeightTwips()), out) : Status::Failed;
}

Status Form::BackColor(Color& out) {
    return peer_ ? read<BackColorCall>(peer_->surface().backColor(), out) : Status::Failed;
}

Status Form::Line(std::int32_t flags, float x1, float y1, float x2, float y2, Color color) {
    // Without a peer the call fails before admission, so it is neither recorded nor counted.
    if (!peer_ || admitCall(LineCall{flags, x1, y1, x2, y2, color}) != Status::Ok)
        return Status::Failed;
    peer_->flush(peer_->surface().Line(flags, x1, y1, x2, y2, color));
    return peer_->pictureLost() ? Status::Failed : Status::Ok;
}

Status Form::Circle(std::int32_t flags, float x, float y, float radius, Color color) {
    if (!peer_ || admitCall(CircleCall{flags, x, y, radius, color}) != Status::Ok)
        return Status::Failed;
    peer_->flush(peer_->surface().Circle(flags, x, y, radius, color));
    return peer_->pictureLost() ? Status::Failed : Status::Ok;
}

} // namespace lc
