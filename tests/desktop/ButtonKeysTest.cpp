// Which keys press a window's push button.
#include "desktop/FormButton.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace lc {
namespace {

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    int clicks; // Click runs the key press and release make
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonKeysTest : public ::testing::TestWithParam<KeyCase> {};

// Sends one key's press and release straight to the button and counts the clicks. Space clicks
// too, besides plain Return and Enter. The button is a widget, so a QApplication must exist before
// this runs.
TEST_P(ButtonKeysTest, PressesTheButtonOnlyForAPlainReturnOrEnter) {
    const KeyCase& c = GetParam();
    FormButton button(QStringLiteral("Очистка"), nullptr);
    // Keeps QPushButton's auto-default handling of Return from adding clicks to the count.
    button.setAutoDefault(false);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), c.autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.autoRepeat);
    // sendEvent delivers at once, so the count is final when compared. The release matters because
    // Qt clicks on Space when the key comes up.
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);
    EXPECT_EQ(clicks, c.clicks);
}

// Qt marks the keypad's Enter with KeypadModifier, so that flag alone must not block the click,
// while Alt beside it must. An auto-repeated Return, as from a held key, must not click.
INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonKeysTest,
    ::testing::Values(KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
                      KeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
                      KeyCase{"RepeatedReturn", Qt::Key_Return, Qt::NoModifier, true, 0},
                      KeyCase{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, false, 0},
                      KeyCase{"AltEnter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier,
                              false, 0},
                      KeyCase{"Space", Qt::Key_Space, Qt::NoModifier, false, 1},
                      KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lc
