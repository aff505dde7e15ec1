/*
 * Replays a list of clicks on a headless run and takes the resulting picture as the model for a
 * real window. The model is drawn when the check is built, and the check keeps its own copy, so
 * one check can judge several pictures. Both steps read the global Background, which must
 * therefore hold the same colour when the check is built and when it runs.
 */
#include "ModelPicture.h"

#include "tests/support/HeadlessRun.h"
#include "tests/support/Pixels.h"

#include <cstdio>

namespace lc::test {

namespace {

// The form's buttons, in logical pixels.
std::vector<QRect> buttonsOf(const std::string& form) {
    // Sizes are cut to whole pixels and one is added to cover the part pixel: a width of 940 twips
    // is 62.67 pixels and becomes 63, the height of 370 twips becomes 25.
    std::vector<QRect> out;
    for (const char* name :
         {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6", "Command7"}) {
        // Form2 has three buttons, and buttonOf throws for a name that is not in the layout.
        if (form == "Form2" && std::string(name) > "Command3")
            break;
        const Button& b = buttonOf(form, name);
        out.emplace_back(int(pixels(b.left)), int(pixels(b.top)), int(pixels(b.width)) + 1,
                         int(pixels(ButtonHeight)) + 1);
    }
    return out;
}

// Whether a pixel (logical) lies on a button or its focus frame beside it.
bool onButton(const std::vector<QRect>& buttons, int x, int y) {
    for (const QRect& r : buttons)
        if (r.adjusted(-2, -2, 2, 2).contains(x, y))
            return true;
    return false;
}

} // namespace

QImage modelPicture(const std::string& form, const std::vector<std::string>& clicks, int ratio) {
    HeadlessRun run({.mapping = TwipMapping(15.0, ratio), .unsetBackColor = Background});
    run.backend().setKeepLog(false);
    // Splits at the first dot: "Form1.Command1" clicks Command1 on Form1.
    for (const std::string& c : clicks)
        run.click(c.substr(0, c.find('.')), c.substr(c.find('.') + 1));
    return run.image(form).convertToFormat(QImage::Format_RGB32);
}

Check modelPixels(const std::string& form, const std::vector<std::string>& clicks, int ratio) {
    const QImage expected = modelPicture(form, clicks, ratio);
    const QSize size = QSize(ClientWidth, ClientHeight) * ratio;
    const std::vector<QRect> buttons = buttonsOf(form);
    return [buttons, expected, ratio, size](const QImage& seen) -> std::string {
        if (expected.size() != size)
            return "no model picture";
        // Must come before the pixel loop, which reads both pictures at the same coordinates.
        if (seen.size() != size)
            return "the window is " + std::to_string(seen.width()) + "x" +
                   std::to_string(seen.height());
        int differ = 0;
        std::string first;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) {
                // The buttons are in logical pixels, the loop in device pixels: at ratio 2, device
                // pixels 10 and 11 both belong to logical pixel 5.
                if (onButton(buttons, x / ratio, y / ratio))
                    continue;
                // The top byte is forced to opaque on both sides, so that a difference in alpha
                // alone does not count.
                const QRgb want = expected.pixel(x, y) | 0xFF000000u;
                const QRgb got = seen.pixel(x, y) | 0xFF000000u;
                if (got != want && differ++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at (%d, %d) #%06X where the model has #%06X",
                                  x, y, got & 0xFFFFFFu, want & 0xFFFFFFu);
                    first = text;
                }
            }
        if (differ > 0)
            return std::to_string(differ) + " pixels differ from the model's, first " + first;
        // Not judged pixel for pixel, the buttons must show all the same.
        for (const QRect& b : buttons)
            if (countOther(seen, Background,
                           QRect(b.topLeft() * ratio, b.size() * ratio)
                               .adjusted(ratio, ratio, -ratio, -ratio)) == 0)
                return "the button at (" + std::to_string(b.x()) + ", " + std::to_string(b.y()) +
                       ") not painted";
        return "";
    };
}

} // namespace lc::test
