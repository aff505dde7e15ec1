#pragma once

#include <QRegion>
#include <QRgb>
#include <QWindow>

#include <functional>
#include <optional>
#include <span>

class QImage;

namespace lc {

// How a window's figures reach the display server. Every figure is painted and
// sent before present returns, never held back; what has been sent is
// confirmed by a round trip whenever ConfirmationPolicy says so, and always at
// confirm. A lost display ends the program with ExitLostDisplay at the latest
// at the next confirmation.
class Presenter {
public:
    // Paints a device region of the window through the toolkit, synchronously.
    using RepaintFn = std::function<void(const QRegion& deviceRegion)>;

    virtual ~Presenter() = default;

    // Sends a device region of the window's image to the server.
    virtual void present(const QImage& image, const QRegion& deviceRegion) = 0;
    // The same for a region whose pixels in image all hold colour: a presenter
    // that can have the server fill it with exactly the pixels present would
    // store may do so; the others send the image.
    virtual void presentFill(const QImage& image, const QRegion& deviceRegion, QRgb colour) {
        (void)colour;
        present(image, deviceRegion);
    }
    // The same for device rectangles banded as a region's, all holding colour
    // where it is set: what a figure leaves beside the buttons. A presenter that
    // can send them as they are spares a region's allocation a figure; the
    // others get the region.
    virtual void presentRects(const QImage& image, std::span<const QRect> rects,
                              std::optional<QRgb> colour) {
        QRegion region;
        region.setRects(rects.data(), int(rects.size()));
        if (colour)
            presentFill(image, region, *colour);
        else
            present(image, region);
    }
    // A figure that changed only parts of rect, each a rectangle within it, all
    // now holding colour: a presenter that can fill them may; the others send
    // the rectangle's pixels.
    virtual void presentParts(const QImage& image, const QRect& rect, std::span<const QRect> parts,
                              QRgb colour) {
        (void)parts;
        (void)colour;
        presentRects(image, {&rect, 1}, std::nullopt);
    }
    // The toolkit has painted the window since the last figure: what it sent
    // must reach the server before the next figure, or its older picture of the
    // window could land over that figure.
    virtual void toolkitPainted() {}
    // Returns once the server has drawn everything sent so far.
    virtual void confirm() = 0;
    // The window is shown with an image of this size: whatever figures need
    // (a connection, shared memory) may be opened now, so that the first
    // figure costs no more than the next.
    virtual void prepare(QSize imageSize) { (void)imageSize; }

    // Whether a figure can reach the window now. Before its first expose a
    // window shows nothing, and its expose paints it all.
    virtual bool canPresent(const QWindow& window) const { return window.isExposed(); }
    // Whether what the window system exposes again has lost its pixels, so the
    // window must paint it as background. A compositor that keeps each
    // window's picture loses nothing.
    virtual bool exposeLosesPixels() const { return true; }
};

} // namespace lc
