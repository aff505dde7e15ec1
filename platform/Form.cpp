/*
 * Carries out calls into a window. Each operation passes a record of itself through enter to the
 * runtime, and draws, shows or writes the caller's output only when that returns Ok. Operations
 * that use the peer fail at once, unrecorded, while there is none; Show does not need one.
 */
#include "Form.h"

#include "platform/ProjectDescription.h"
#include "platform/Runtime.h"
#include "platform/WindowPeer.h"
#include "surface/Surface.h"

namespace lc {

Form::Form() = default;
// Defined here, where WindowPeer is complete, because unique_ptr must be able to delete it.
Form::~Form() = default;

const char* Form::name() const {
    // description_ starts as null and must be set before this call.
    return description_->name;
}

Status Form::enter(const CallArgs& args) {
    return runtime_->enter(*this, args);
}

Status Form::Show() {
    if (enter(ShowCall{}) != Status::Ok)
        return Status::Failed;
    runtime_->show(*this);
    return Status::Ok;
}

Status Form::ScaleWidth(float& out) {
    if (!peer_)
        return Status::Failed;
    // Read before enter because the record carries the value; on failure out keeps its old
    // content.
    const float value = static_cast<float>(peer_->clientWidthTwips());
    if (enter(ScaleWidthCall{value}) != Status::Ok)
        return Status::Failed;
    out = value;
    return Status::Ok;
}

Status Form::ScaleHeight(float& out) {
    if (!peer_)
        return Status::Failed;
    const float value = static_cast<float>(peer_->clientHeightTwips());
    if (enter(ScaleHeightCall{value}) != Status::Ok)
        return Status::Failed;
    out = value;
    return Status::Ok;
}

Status Form::BackColor(Color& out) {
    if (!peer_)
        return Status::Failed;
    const Color value = peer_->surface().backColor();
    if (enter(BackColorCall{value}) != Status::Ok)
        return Status::Failed;
    out = value;
    return Status::Ok;
}

Status Form::Line(std::int32_t flags, float x1, float y1, float x2, float y2, Color color) {
    if (!peer_ || enter(LineCall{flags, x1, y1, x2, y2, color}) != Status::Ok)
        return Status::Failed;
    // The surface draws first and returns the rectangle that flush then puts on the screen.
    peer_->flush(peer_->surface().Line(flags, x1, y1, x2, y2, color));
    return Status::Ok;
}

Status Form::Circle(std::int32_t flags, float x, float y, float radius, Color color) {
    if (!peer_ || enter(CircleCall{flags, x, y, radius, color}) != Status::Ok)
        return Status::Failed;
    peer_->flush(peer_->surface().Circle(flags, x, y, radius, color));
    return Status::Ok;
}

} // namespace lc
