#pragma once

#include "platform/WindowPeer.h"
#include "surface/Surface.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
struct xcb_connection_t;

namespace lc {

struct ButtonDescription;
struct FormDescription;

// A top-level window whose client area shows a Surface. Drawing is put on the
// screen at once by a synchronous repaint; whatever the window system exposes
// again comes back as background.
class FormWindow : public QWidget, public WindowPeer {
public:
    using ClickFn = std::function<void(const ButtonDescription&)>;

    FormWindow(const FormDescription& description, const TwipMapping& mapping,
               const ClickFn& onClick);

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

    TwipMapping mapping_;
    QSize clientPixels_;
    Surface surface_;
    std::vector<QPushButton*> tabOrder_;
    xcb_connection_t* xcb_ = nullptr; // set on X11, for the round trip after a flush
};

} // namespace lc
