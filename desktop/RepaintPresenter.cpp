#include "RepaintPresenter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace lc {

namespace {
// Platforms send their queued requests when the event loop is about to sleep
// (Wayland's, for one); a routine that draws keeps the loop from ever getting
// there. Saying the loop is about to sleep sends them now, and dispatches
// nothing: events read meanwhile wait in the toolkit's queue for the loop.
void sayAboutToBlock() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        emit dispatcher->aboutToBlock();
}
} // namespace

RepaintPresenter::RepaintPresenter(RepaintFn repaint, bool exposeLosesPixels,
                                   ToolkitConnection toolkit)
    : repaint_(std::move(repaint)), exposeLosesPixels_(exposeLosesPixels),
      toolkit_(std::move(toolkit)) {
    if (!toolkit_.send)
        toolkit_.send = sayAboutToBlock;
}

void RepaintPresenter::present(const QImage&, const QRegion& deviceRegion) {
    repaint_(deviceRegion);
    toolkit_.send();
    if (toolkit_.roundTrip && policy_.sent(ConfirmationPolicy::Clock::now()))
        confirm();
}

void RepaintPresenter::confirm() {
    toolkit_.send();
    if (!toolkit_.roundTrip)
        return;
    if (policy_.unconfirmed() > 0)
        toolkit_.roundTrip();
    policy_.confirmed(ConfirmationPolicy::Clock::now());
}

} // namespace lc
