#pragma once

#include "runtime/WindowPeer.h"
#include "surface/Surface.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

namespace lc {

struct ButtonDescription;
struct FormDescription;
class Presenter;

// A top-level window whose client area shows a Surface. Each figure is sent to
// the display server before the drawing call returns, by the window's
// Presenter (straight to the X window where it can, else through the
// toolkit's repaint), and confirmed within its bound; whatever the window
// system exposes again comes back as background. Under its buttons the window
// shows background only, as a child window would that clips its parent's
// drawing: the drawing is kept there, never shown.
class FormWindow : public QWidget, public WindowPeer {
public:
    using ClickFn = std::function<void(const ButtonDescription&)>;

    // unsetBackColor: the background where the description sets no BackColor.
    FormWindow(const FormDescription& description, const TwipMapping& mapping, Color unsetBackColor,
               const ClickFn& onClick);
    ~FormWindow() override;

    void show() override;
    void activate() override;
    double clientWidthTwips() const override;
    double clientHeightTwips() const override;
    Surface& surface() override { return surface_; }
    void flush(const Figure& figure) override;
    void confirm() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addButtons(const FormDescription& description, const ClickFn& onClick);
    Presenter& presenter();

    TwipMapping mapping_;
    QSize clientPixels_;
    Surface surface_;
    std::vector<QPushButton*> tabOrder_;
    std::unique_ptr<Presenter> presenter_; // made at the first expose or figure
    std::vector<QRect> buttonsDevice_;     // what the buttons cover, device pixels
    bool captionsResolved_ = false;        // the buttons have their face (at the first expose)
};

} // namespace lc
