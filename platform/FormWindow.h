#pragma once

#include "platform/WindowPeer.h"
#include "surface/Surface.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;
struct xcb_connection_t;

namespace lc {

struct ButtonDescription;
struct FormDescription;
class X11Presenter;

// A top-level window whose client area shows a Surface. Drawing is put on the
// screen at once by a synchronous repaint; whatever the window system exposes
// again comes back as background.
class FormWindow : public QWidget, public WindowPeer {
public:
    using ClickFn = std::function<void(const ButtonDescription&)>;

    FormWindow(const FormDescription& description, const TwipMapping& mapping,
               const ClickFn& onClick);
    ~FormWindow() override;

    void show() override;
    void activate() override;
    double clientWidthTwips() const override;
    double clientHeightTwips() const override;
    Surface& surface() override { return surface_; }
    void flush(const QRect& deviceRect) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addButtons(const FormDescription& description, const ClickFn& onClick);
    QRect toLogical(const QRect& deviceRect) const;
    QRegion toDevice(const QRegion& logicalRegion) const;
    void toolkitRoundTrip();
    bool presentDirectly(const QRect& deviceRect);

    TwipMapping mapping_;
    QSize clientPixels_;
    Surface surface_;
    std::vector<QPushButton*> tabOrder_;
    xcb_connection_t* xcb_ = nullptr; // the toolkit's connection, on X11
    std::unique_ptr<X11Presenter> presenter_;
    bool presenterTried_ = false;
    bool toolkitPainted_ = false; // since the toolkit's requests were last known done
    QRegion buttonsDevice_;       // what the buttons cover, device pixels
};

} // namespace lc
