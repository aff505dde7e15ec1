#include "FormWindow.h"

#include "platform/ButtonGeometry.h"
#include "platform/FormButton.h"
#include "platform/ProjectDescription.h"
#include "platform/ToolkitPresenter.h"
#include "platform/X11Presenter.h"
#include "platform/X11WindowWatch.h"

#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace lc {

namespace {
bool exposeLosesPixels() {
    static const bool loses = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return loses;
}
} // namespace

FormWindow::FormWindow(const FormDescription& d, const TwipMapping& mapping, const ClickFn& onClick)
    : mapping_(mapping), clientPixels_(mapping.logicalSize(d.clientWidth, d.clientHeight)),
      surface_(mapping, TwipMapping::deviceSize(clientPixels_, mapping.devicePixelRatio()).toSize(),
               pensOf(d)) {
    setWindowTitle(QString::fromUtf8(d.caption));
    setFixedSize(clientPixels_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    addButtons(d, onClick);
    // The native window must exist now so its expose events can be watched.
    winId();
    windowHandle()->installEventFilter(this);
    // Destroyed by another client: closed, as if by its close button.
    X11WindowWatch::watch(std::uint32_t(winId()), this, [this] { close(); });
    const double dpr = mapping_.devicePixelRatio();
    for (const QPushButton* b : tabOrder_) {
        const QRect r = b->geometry();
        buttonsDevice_.push_back(
            QRect(QPoint(int(std::lround(r.left() * dpr)), int(std::lround(r.top() * dpr))),
                  QPoint(int(std::lround((r.right() + 1) * dpr)) - 1,
                         int(std::lround((r.bottom() + 1) * dpr)) - 1)));
    }
}

FormWindow::~FormWindow() {
    X11WindowWatch::forget(std::uint32_t(winId()));
}

void FormWindow::addButtons(const FormDescription& d, const ClickFn& onClick) {
    std::vector<const ButtonDescription*> order;
    for (const ButtonDescription& b : d.buttons) {
        auto* button = new FormButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setAutoDefault(false);
        button->setGeometry(buttonRect(b, mapping_));
        connect(button, &QPushButton::clicked, this, [onClick, &b] { onClick(b); });
        order.push_back(&b);
        tabOrder_.push_back(button);
    }
    std::vector<std::size_t> index(order.size());
    for (std::size_t i = 0; i < index.size(); ++i)
        index[i] = i;
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
        return order[a]->tabIndex < order[b]->tabIndex;
    });
    std::vector<QPushButton*> sorted;
    sorted.reserve(index.size());
    for (std::size_t i : index)
        sorted.push_back(tabOrder_[i]);
    tabOrder_ = sorted;
    for (std::size_t i = 1; i < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

void FormWindow::show() {
    if (!tabOrder_.empty())
        tabOrder_.front()->setFocus(Qt::OtherFocusReason);
    QWidget::show();
}

void FormWindow::activate() {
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

QRect FormWindow::toLogical(const QRect& r) const {
    const double dpr = mapping_.devicePixelRatio();
    return QRect(QPoint(int(std::floor(r.left() / dpr)), int(std::floor(r.top() / dpr))),
                 QPoint(int(std::ceil((r.right() + 1) / dpr)) - 1,
                        int(std::ceil((r.bottom() + 1) / dpr)) - 1));
}

QRegion FormWindow::toDevice(const QRegion& logical) const {
    const double dpr = mapping_.devicePixelRatio();
    QRegion device;
    for (const QRect& r : logical)
        device += QRect(QPoint(int(std::floor(r.left() * dpr)), int(std::floor(r.top() * dpr))),
                        QPoint(int(std::ceil((r.right() + 1) * dpr)) - 1,
                               int(std::ceil((r.bottom() + 1) * dpr)) - 1));
    return device;
}

Presenter& FormWindow::presenter() {
    if (!presenter_) {
        // Only the figure's own region: a button it misses is not painted again.
        const auto byToolkit = [this](const QRegion& device) {
            QRegion logical;
            for (const QRect& r : device)
                logical += toLogical(r);
            repaint(logical);
        };
        // Straight to the X window only at its own resolution: an image bounded
        // to fewer pixels is scaled up by the toolkit's painting.
        if (mapping_.devicePixelRatio() == windowHandle()->devicePixelRatio())
            presenter_ = X11Presenter::forWindow(windowHandle(), byToolkit);
        if (!presenter_)
            presenter_ = std::make_unique<ToolkitPresenter>(byToolkit);
    }
    return *presenter_;
}

// The figure goes on the screen around the buttons (they lie on top).
void FormWindow::flush(const QRect& deviceRect) {
    // Before its first expose the window shows nothing; the expose paints it all.
    if (deviceRect.isEmpty() || !windowHandle()->isExposed())
        return;
    presenter().present(surface_.pixels(), uncovered(deviceRect, buttonsDevice_));
}

void FormWindow::confirm() {
    if (presenter_)
        presenter_->confirm();
}

void FormWindow::paintEvent(QPaintEvent* event) {
    if (presenter_)
        presenter_->toolkitPainted();
    QPainter p(this);
    const double dpr = mapping_.devicePixelRatio();
    const QImage& image = surface_.image();
    for (const QRect& r : event->region())
        p.drawImage(QRectF(r), image,
                    QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    // The toolkit asks for activation when it reads a press, before earlier
    // presses are handled (after a routine, say), and only if it believes the
    // window inactive; asking again as each press is handled leaves the
    // keyboard with the window pressed last.
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress)
        windowHandle()->requestActivate();
    // Qt answers an expose from its own backing store, which still holds the
    // drawing; what the window system repaints must come back as background.
    if (watched == windowHandle() && event->type() == QEvent::Expose) {
        // The captions' face is chosen when they are first painted: asking the
        // font database fills it, which the toolkit defers to its first text
        // too, so a window shows no later for it.
        if (!captionsResolved_) {
            captionsResolved_ = true;
            const QFont font = buttonFont();
            for (QPushButton* b : tabOrder_)
                b->setFont(font);
        }
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QRegion exposed = static_cast<QExposeEvent*>(event)->region();
        QT_WARNING_POP
        // A Wayland compositor keeps each window's last picture: its exposes
        // (one at every change of the active window) lose nothing, and
        // clearing there would erase what a routine drew just before.
        if (!exposed.isEmpty() && exposeLosesPixels()) {
            surface_.clear(toDevice(exposed));
            update(exposed);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lc
