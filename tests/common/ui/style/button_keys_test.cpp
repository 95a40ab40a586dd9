// Enter on a focused button: every kind of button clicks once, as Space does; a dialog's default
// button is not clicked twice; Ctrl+Enter and a held key click nothing.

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
#include <memory>

namespace {

TEST(ButtonKeys, EnterClicksTheFocusedButtonOnceWhateverItsKind) {
    // The filter goes in before the first button is made, so each case below runs with it in
    // place.
    ButtonKeys::install();
    // One row of the table. The defaults describe a plain press of Enter that clicks once, so a
    // row names only what differs, in the order modifiers, autoRepeat, clicks, inDialog.
    struct Case {
        const char* name;
        std::function<QAbstractButton*(QWidget*)> make;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool autoRepeat = false;
        int clicks = 1;
        // A dialog makes its push buttons default ones, which Qt clicks by Enter itself.
        bool inDialog = false;
    };
    const auto push = [](QWidget* parent) { return new QPushButton(QStringLiteral("Confirm"), parent); };
    const Case cases[] = {
        {"push button", push},
        {"tool button", [](QWidget* parent) { return new QToolButton(parent); }},
        {"switch", [](QWidget* parent) { return new KitSwitch(false, parent); }},
        {"two-state chip",
         [](QWidget* parent) {
             // Static, so the value outlives this call of the lambda, whatever the chip keeps of
             // it.
             static Rx<bool> value{false};
             return new ButtonRadio(value, QStringLiteral("Yes"), [] {}, false, parent);
         }},
        {"dialog's default button", push, Qt::NoModifier, false, 1, true},
        {"keypad Enter", push, Qt::KeypadModifier},
        {"Ctrl+Enter", push, Qt::ControlModifier, false, 0},
        {"held key", push, Qt::NoModifier, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own window, which owns the button and takes it along at the end of
        // the round, so no default button or focus is carried into the next case.
        std::unique_ptr<QWidget> owner(c.inDialog ? new QDialog : new QWidget);
        QWidget& window = *owner;
        auto* column = new QVBoxLayout(&window);
        QAbstractButton* button = c.make(&window);
        column->addWidget(button);
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        window.show();
        QApplication::setActiveWindow(&window);
        button->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Both keys go through every case, sent straight to the button as presses without a
            // release; a click therefore has to come from the press itself.
            QKeyEvent press(QEvent::KeyPress, key, c.modifiers, QString(), c.autoRepeat);
            QApplication::sendEvent(button, &press);
        }
        // Two keys were sent, so one click each makes 2 and a refused key makes 0. A default
        // button clicked by both the dialog and the filter would count 4.
        EXPECT_EQ(clicks, 2 * c.clicks);
    }
}

}  // namespace
