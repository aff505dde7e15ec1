#pragma once

#include "desktop/Uncovered.h"
#include "runtime/WindowPeer.h"
#include "surface/Surface.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QScreen;

namespace lc {

struct ButtonDescription;
struct FormDescription;
class Presenter;

// A top-level window whose client area shows a Surface. Each figure is sent to
// the display server before the drawing call returns, by the window's
// Presenter (straight to the X window, or to a Wayland sub-surface of our
// own, where it can, else through the toolkit's repaint), and confirmed
// within its bound; whatever the window system exposes again comes back as
// background. Under its buttons the window shows background only, as a child
// window would that clips its parent's drawing: the drawing is kept there,
// never shown. When the window's device pixel ratio changes (moved to a
// screen of another scale), its picture is made again at the new ratio as a
// repaint by the window system leaves it: background, the buttons on it, and
// every later figure at the new resolution.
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
    // The picture the next figure is drawn on: made again first if the
    // window's ratio changed since the last figure.
    Surface& surface() override;
    void flush(const Figure& figure) override;
    void confirm() override;
    bool pictureLost() const override { return pictureLost_; }
    // Called once, from the event loop, when the window system could not make
    // the window's picture; the window paints no more.
    void onPictureLost(std::function<void()> lost) { onPictureLost_ = std::move(lost); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The native window's events, one job each.
    void onMousePress();
    void onFirstExpose();
    void onExpose(const QRegion& exposed);
    Presenter& presenter();
    // Makes the picture again if the toolkit's ratio for the window is no
    // longer the one it was made at. Never while a presenter call runs.
    void followRatio();
    void watchScreen(QScreen* screen);

    TwipMapping mapping_;
    QSize clientPixels_;
    Surface::Pens pens_;
    double windowRatio_ = 1; // the window's ratio when the picture was made
    std::optional<Surface> surface_;
    std::vector<QPushButton*> tabOrder_;   // the buttons, in tab order
    std::unique_ptr<Presenter> presenter_; // made at the first expose or figure
    std::vector<QRect> buttonsDevice_;     // what the buttons cover, device pixels
    // What the buttons leave of the last figure's rectangle: a sweep draws each
    // column many times over. Made again whenever buttonsDevice_ changes.
    QRect visibleFor_;
    Uncovered visible_;
    bool buttonFaceChosen_ = false;       // the buttons' font face is chosen (at the first expose)
    QMetaObject::Connection screenWatch_; // the window's screen changing its scale
    bool pictureLost_ = false;            // the toolkit had no picture to paint into
    std::function<void()> onPictureLost_;
};

} // namespace lc
