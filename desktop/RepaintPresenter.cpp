#include "RepaintPresenter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace lc {

RepaintPresenter::RepaintPresenter(RepaintFn repaint, bool exposeLosesPixels)
    : repaint_(std::move(repaint)), exposeLosesPixels_(exposeLosesPixels) {}

void RepaintPresenter::present(const QImage&, const QRegion& deviceRegion) {
    repaint_(deviceRegion);
    confirm();
}

// Platforms send their queued requests when the event loop is about to sleep
// (Wayland's, for one); a routine that draws keeps the loop from ever getting
// there. Saying the loop is about to sleep sends them now, and dispatches
// nothing: events read meanwhile wait in the toolkit's queue for the loop.
void RepaintPresenter::confirm() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        emit dispatcher->aboutToBlock();
}

} // namespace lc
