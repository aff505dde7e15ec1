/*
 * Runs a counted wait on the form's state, and at load shows Form2 before recording the form's own
 * scale width and height there.
 */
#include "Form1.h"

#include "app/Form2.h"
#include "runtime/Runtime.h"

namespace lc {

Status Form1::Pause(std::int32_t& count) {
    const std::int32_t n = count; // read once, never written
    // A refused call returns Failed before the wait starts.
    if (admitCall(PauseCall{n}) != Status::Ok)
        return Status::Failed;
    lc::countingWait(state_, n);
    return Status::Ok;
}

void Form1::Load() {
    auto& form2 = static_cast<Form2&>(runtime().formObject("Form2"));
    check(form2.Show(), "Show");
    float value = 0;
    check(ScaleWidth(value), "ScaleWidth");
    state_.SavedWidth = value;
    check(ScaleHeight(value), "ScaleHeight");
    state_.SavedHeight = value;
}

} // namespace lc
