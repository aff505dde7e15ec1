#pragma once

#include "desktop/ConfirmationPolicy.h"
#include "desktop/Presenter.h"

#include <functional>

namespace lc {

// Figures through the toolkit's own repaint, where no presenter of the window
// system's own can serve the window. A synchronous repaint hands the figure to
// the platform; what the platform has queued for the server is then sent at
// once. Confirmed by round trips on the toolkit's connection as
// ConfirmationPolicy says, where the window system offers them; else
// confirming is sending.
class RepaintPresenter : public Presenter {
public:
    // The toolkit's connection as the window system drives it. send writes
    // what the toolkit queued; by default the event loop is said to be about
    // to sleep, as the toolkit itself sends then. roundTrip, where there is
    // one, returns once the server has drawn all that was sent. Either ends
    // the program on a lost display, where it can tell.
    struct ToolkitConnection {
        std::function<void()> send;
        std::function<void()> roundTrip;
    };

    RepaintPresenter(RepaintFn repaint, bool exposeLosesPixels, ToolkitConnection toolkit = {});

    void present(const QImage& image, const QRegion& deviceRegion) override;
    void confirm() override;
    bool exposeLosesPixels() const override { return exposeLosesPixels_; }
    // Where the compositor keeps pictures, a late frame callback makes the
    // toolkit call a window unexposed; its backing store still takes the
    // figure and shows it once callbacks flow, so a visible window loses none.
    bool canPresent(const QWindow& window) const override {
        return exposeLosesPixels_ ? window.isExposed() : window.isVisible();
    }
    int unconfirmed() const { return policy_.unconfirmed(); }

private:
    RepaintFn repaint_;
    bool exposeLosesPixels_;
    ToolkitConnection toolkit_;
    ConfirmationPolicy policy_;
};

} // namespace lc
