// Enter on a focused button: every kind of button clicks once, as Space does; a dialog's default
// button is not clicked twice; Ctrl+Enter, a held key and a disabled button click nothing.

#include "common/ui/style/button_keys.h"
#include "common/ui/views/button_radio.h"
#include "common/ui/views/kit_switch.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ButtonKeys, EnterClicksTheFocusedButtonOnceWhateverItsKind) {
    ButtonKeys::install();
    struct Case {
        const char* name;
        std::function<QAbstractButton*(QWidget*)> make;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool autoRepeat = false;
        bool enabled = true;
        int clicks = 1;
    };
    const auto push = [](QWidget* parent) { return new QPushButton(QStringLiteral("Confirm"), parent); };
    const Case cases[] = {
        {"push button", push},
        {"tool button", [](QWidget* parent) { return new QToolButton(parent); }},
        {"switch", [](QWidget* parent) { return new KitSwitch(false, parent); }},
        {"two-state chip",
         [](QWidget* parent) {
             static Rx<bool> value{false};
             return new ButtonRadio(value, QStringLiteral("Yes"), [] {}, false, parent);
         }},
        {"dialog's default button",
         [](QWidget* parent) {
             auto* button = new QPushButton(QStringLiteral("OK"), parent);
             button->setAutoDefault(true);
             return button;
         }},
        {"keypad Enter", push, Qt::KeypadModifier},
        {"Ctrl+Enter", push, Qt::ControlModifier, false, true, 0},
        {"held key", push, Qt::NoModifier, true, true, 0},
        {"disabled", push, Qt::NoModifier, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog window;
        auto* column = new QVBoxLayout(&window);
        QAbstractButton* button = c.make(&window);
        column->addWidget(button);
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus(Qt::TabFocusReason);
        button->setEnabled(c.enabled);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QKeyEvent press(QEvent::KeyPress, key, c.modifiers, QString(), c.autoRepeat);
            QApplication::sendEvent(c.enabled ? button : &window, &press);
        }
        EXPECT_EQ(clicks, 2 * c.clicks);
    }
}

}  // namespace
