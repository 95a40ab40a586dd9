#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;

// Enter and Return click the button that has the keys, as Space does, for every kind of button (a
// push button outside a dialog, a tool button, a switch, the kit's own painted ones). Qt clicks by
// Enter only the default buttons of a dialog; a keyboard user expects it of any focused button.
class ButtonKeys : public QObject {
public:
    // The application's one filter; installing again changes nothing.
    static void install();
    // Whether `event` on `button` is an Enter the filter turns into a click.
    static bool clicksOn(const QAbstractButton* button, const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ButtonKeys();
};
