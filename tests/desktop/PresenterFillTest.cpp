#include "desktop/Presenter.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace lc {
namespace {

// A presenter with no fill of its own: what it is asked to send, and how.
class ImageOnly : public Presenter {
public:
    void present(const QImage& image, const QRegion& region) override {
        sizes.push_back(image.size());
        regions.push_back(region);
    }
    void confirm() override {}
    std::vector<QSize> sizes;
    std::vector<QRegion> regions;
};

// A presenter that cannot fill exactly sends the same region as pixels, so
// the solid figures of a window on it look as they always did.
TEST(PresenterFill, WithoutAFillOfItsOwnTheRegionGoesAsPixels) {
    ImageOnly presenter;
    const QImage image(40, 30, QImage::Format_RGB32);
    QRegion region(QRect(2, 3, 2, 20));
    region += QRect(10, 3, 5, 2);
    Presenter& any = presenter;
    any.presentFill(image, region, 0xFF008000);
    ASSERT_EQ(presenter.regions.size(), 1u);
    EXPECT_EQ(presenter.regions[0], region);
    EXPECT_EQ(presenter.sizes[0], image.size());
}

} // namespace
} // namespace lc
