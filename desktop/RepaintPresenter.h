#pragma once

#include "desktop/Presenter.h"

namespace lc {

// Figures through the toolkit's own repaint, where no presenter of the window
// system's own can serve the window. A synchronous repaint hands the figure to the
// platform; what the platform has queued for its compositor is then sent at
// once, as the toolkit itself sends it before the event loop sleeps. The
// toolkit offers no round trip of its own, so confirming is sending.
class RepaintPresenter : public Presenter {
public:
    RepaintPresenter(RepaintFn repaint, bool exposeLosesPixels);

    void present(const QImage& image, const QRegion& deviceRegion) override;
    void confirm() override;
    bool exposeLosesPixels() const override { return exposeLosesPixels_; }
    // Where the compositor keeps pictures, a late frame callback makes the
    // toolkit call a window unexposed; its backing store still takes the
    // figure and shows it once callbacks flow, so a visible window loses none.
    bool canPresent(const QWindow& window) const override {
        return exposeLosesPixels_ ? window.isExposed() : window.isVisible();
    }

private:
    RepaintFn repaint_;
    bool exposeLosesPixels_;
};

} // namespace lc
