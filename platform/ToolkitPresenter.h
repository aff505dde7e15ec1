#pragma once

#include "platform/Presenter.h"

namespace lc {

// Figures through the toolkit's own repaint, where no X11 connection can be
// had (native Wayland, say). A synchronous repaint hands the figure to the
// platform; what the platform has queued for its compositor is then sent at
// once, as the toolkit itself sends it before the event loop sleeps. The
// toolkit offers no round trip of its own, so confirming is sending.
class ToolkitPresenter : public Presenter {
public:
    explicit ToolkitPresenter(RepaintFn repaint);

    void present(const QImage& image, const QRegion& deviceRegion) override;
    void confirm() override;

private:
    RepaintFn repaint_;
};

} // namespace lc
