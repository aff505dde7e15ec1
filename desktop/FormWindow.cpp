#include "FormWindow.h"

#include "desktop/FormButton.h"
#include "desktop/PlatformNotice.h"
#include "desktop/ProgramState.h"
#include "desktop/Translations.h"
#include "desktop/Uncovered.h"
#include "desktop/WindowSystem.h"
#include "runtime/ButtonLayout.h"
#include "runtime/FormPens.h"
#include "runtime/ProjectDescription.h"

#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <map>

namespace lc {

namespace {
QSize imageSize(QSize clientPixels, const TwipMapping& mapping) {
    return TwipMapping::deviceSize(clientPixels, mapping.devicePixelRatio()).toSize();
}

// The form's buttons on parent, returned in tab order, which the keyboard
// visits them in. Made in the description's order, which is their stacking
// order where they overlap.
std::vector<QPushButton*> makeButtons(const FormDescription& d, const TwipMapping& mapping,
                                      QWidget* parent, const FormWindow::ClickFn& onClick) {
    std::map<const ButtonDescription*, QPushButton*> made;
    for (const ButtonDescription& b : d.buttons) {
        auto* button = new FormButton(QString::fromUtf8(b.caption), parent);
        button->setObjectName(QString::fromUtf8(b.name));
        if (b.description)
            button->setAccessibleDescription(translated("Button", b.description));
        button->setAutoDefault(false);
        button->setGeometry(buttonRect(b, mapping));
        QObject::connect(button, &QPushButton::clicked, parent, [onClick, &b] { onClick(b); });
        made[&b] = button;
    }
    std::vector<QPushButton*> inTabOrder;
    for (const ButtonDescription* b : tabOrder(d)) {
        if (!inTabOrder.empty())
            QWidget::setTabOrder(inTabOrder.back(), made[b]);
        inTabOrder.push_back(made[b]);
    }
    return inTabOrder;
}
} // namespace

FormWindow::FormWindow(const FormDescription& d, const TwipMapping& mapping, Color unsetBackColor,
                       const ClickFn& onClick)
    : mapping_(mapping), clientPixels_(mapping.logicalSize(d.clientWidth, d.clientHeight)),
      pens_(pensOf(d, unsetBackColor)) {
    surface_.emplace(mapping_, imageSize(clientPixels_, mapping_), pens_);
    setWindowTitle(QString::fromUtf8(d.caption));
    setFixedSize(clientPixels_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    tabOrder_ = makeButtons(d, mapping_, this, onClick);
    // The native window must exist now so its expose events can be watched.
    winId();
    windowHandle()->installEventFilter(this);
    windowRatio_ = windowHandle()->devicePixelRatio();
    // The toolkit tells of another screen before it takes up that screen's
    // ratio: the ratio is read once the event loop runs again.
    connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
        watchScreen(screen);
        QMetaObject::invokeMethod(
            this, [this] { followRatio(); }, Qt::QueuedConnection);
    });
    watchScreen(windowHandle()->screen());
    // Destroyed by another client: closed, as if by its close button.
    WindowSystem::watchDestroyed(windowHandle(), this, [this] { close(); });
    for (const QPushButton* b : tabOrder_)
        buttonsDevice_.push_back(mapping_.toDevice(b->geometry(), TwipMapping::Edges::Nearest));
}

FormWindow::~FormWindow() {
    // By this object: asking a closed window its id would make it a new one.
    WindowSystem::forgetWindow(this);
}

void FormWindow::show() {
    if (!tabOrder_.empty())
        tabOrder_.front()->setFocus(Qt::OtherFocusReason);
    QWidget::show();
}

void FormWindow::activate() {
    // Nothing to raise among windows nobody sees; the platform would say so on stderr.
    if (!unseenPlatform())
        raise();
    activateWindow();
    if (!tabOrder_.empty())
        tabOrder_.front()->setFocus(Qt::ActiveWindowFocusReason);
}

double FormWindow::clientWidthTwips() const {
    return mapping_.twipsOf(width());
}
double FormWindow::clientHeightTwips() const {
    return mapping_.twipsOf(height());
}

// A screen whose scale changes while the window stays on it: its geometry in
// logical pixels changes with it.
void FormWindow::watchScreen(QScreen* screen) {
    disconnect(screenWatch_);
    if (screen)
        screenWatch_ = connect(screen, &QScreen::geometryChanged, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { followRatio(); }, Qt::QueuedConnection);
        });
}

Surface& FormWindow::surface() {
    followRatio();
    return *surface_;
}

// A presenter is chosen and made for the window's ratio: a new one, which
// shows the picture whole at once. A picture of another resolution is made
// again as the window system repaints a window: the drawing is gone,
// background shows, the buttons lie on it again. What was sent before is
// confirmed before the old presenter goes; the window's size in logical
// pixels, and so every twip's place, stays as it was at load.
void FormWindow::followRatio() {
    const double ratio = windowHandle()->devicePixelRatio();
    if (ratio == windowRatio_ || !(ratio > 0))
        return;
    windowRatio_ = ratio;
    if (presenter_) {
        presenter_->confirm();
        presenter_.reset();
    }
    const TwipMapping mapping =
        TwipMapping(mapping_.twipsPerPixel(), ratio).boundedFor(clientPixels_);
    // The same resolution (a window that took up its screen's ratio late, or
    // one past the largest picture): the drawing stays.
    if (mapping.devicePixelRatio() != mapping_.devicePixelRatio()) {
        mapping_ = mapping;
        surface_.emplace(mapping_, imageSize(clientPixels_, mapping_), pens_);
        buttonsDevice_.clear();
        for (const QPushButton* b : tabOrder_)
            buttonsDevice_.push_back(mapping_.toDevice(b->geometry(), TwipMapping::Edges::Nearest));
        visibleFor_ = QRect();
        // The toolkit paints the buttons again when the event loop runs.
        update();
    }
    // At once around the buttons, a routine running or not.
    const QRect image(QPoint(0, 0), surface_->pixels().size());
    if (presenter().canPresent(*windowHandle()))
        presenter().present(surface_->pixels(), uncovered(image, buttonsDevice_));
}

Presenter& FormWindow::presenter() {
    if (!presenter_) {
        // Only the figure's own region: a button it misses is not painted again.
        const auto byToolkit = [this](const QRegion& device) {
            QRegion logical;
            for (const QRect& r : device)
                logical += mapping_.toLogical(r);
            repaint(logical);
        };
        const QRect image(QPoint(0, 0), surface_->pixels().size());
        presenter_ = WindowSystem::presenterFor(windowHandle(), mapping_.devicePixelRatio(),
                                                uncovered(image, buttonsDevice_), byToolkit);
        presenter_->prepare(image.size());
    }
    return *presenter_;
}

// The figure goes on the screen around the buttons (they lie on top).
void FormWindow::flush(const Figure& figure) {
    if (figure.rect.isEmpty() || !presenter().canPresent(*windowHandle()))
        return;
    if (figure.rect != visibleFor_) {
        visible_ = Uncovered(figure.rect, buttonsDevice_);
        visibleFor_ = figure.rect;
    }
    // A figure of parts in one colour that crosses no button goes as its parts.
    const std::span<const QRect> visible = visible_.rects();
    if (figure.partsColour && visible.size() == 1 && visible.front() == figure.rect)
        presenter().presentParts(surface_->pixels(), figure.rect, figure.parts,
                                 *figure.partsColour);
    else
        presenter().presentRects(surface_->pixels(), visible, figure.solid);
}

void FormWindow::confirm() {
    if (presenter_)
        presenter_->confirm();
}

void FormWindow::paintEvent(QPaintEvent* event) {
    // The toolkit repaints a window whose ratio changed; the picture is made
    // again from the event loop, outside any presenter's call.
    if (windowHandle()->devicePixelRatio() != windowRatio_)
        QMetaObject::invokeMethod(
            this, [this] { followRatio(); }, Qt::QueuedConnection);
    if (presenter_)
        presenter_->toolkitPainted();
    QPainter p(this);
    // The toolkit's picture of the window could not be made (its memory was
    // refused, under ulimit -v say): a run-time error, reported once from the
    // event loop, rather than a painter's warnings at every figure.
    if (!p.isActive()) {
        if (!pictureLost_ && programState().pictureMemoryRefused) {
            pictureLost_ = true;
            setUpdatesEnabled(false);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (onPictureLost_)
                        onPictureLost_();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    const double dpr = mapping_.devicePixelRatio();
    const QImage& image = surface_->image();
    for (const QRect& r : event->region())
        p.drawImage(QRectF(r), image,
                    QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    // A button's style leaves its rounded corners to what lies beneath; that
    // must be background, not the drawing, which a button repaint would
    // otherwise bring up there long after a clear swept around the button.
    const Color bg = surface_->backColor();
    const QColor background(bg.red(), bg.green(), bg.blue());
    for (const QPushButton* b : tabOrder_)
        for (const QRect& r : event->region().intersected(b->geometry()))
            p.fillRect(r, background);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress)
        onMousePress();
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        if (!buttonFaceChosen_)
            onFirstExpose();
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        onExpose(static_cast<QExposeEvent*>(event)->region());
        QT_WARNING_POP
    }
    return QWidget::eventFilter(watched, event);
}

// The toolkit asks for activation when it reads a press, before earlier
// presses are handled (after a routine, say), and only if it believes the
// window inactive; asking again as each press is handled leaves the keyboard
// with the window pressed last.
void FormWindow::onMousePress() {
    windowHandle()->requestActivate();
}

// The buttons' face is chosen when they are first painted: asking the font
// database fills it, which the toolkit defers to its first text too, so a
// window shows no later for it.
void FormWindow::onFirstExpose() {
    buttonFaceChosen_ = true;
    const QFont font = buttonFont();
    for (QPushButton* b : tabOrder_)
        b->setFont(font);
}

// Qt answers an expose from its own backing store, which still holds the
// drawing; what the window system repaints must come back as background.
// Where the window system keeps the window's picture, clearing would erase
// what a routine drew just before.
void FormWindow::onExpose(const QRegion& exposed) {
    if (exposed.isEmpty() || !presenter().exposeLosesPixels())
        return;
    QRegion device;
    for (const QRect& r : exposed)
        device += mapping_.toDevice(r, TwipMapping::Edges::Outward);
    surface_->clear(device);
    update(exposed);
}

} // namespace lc
