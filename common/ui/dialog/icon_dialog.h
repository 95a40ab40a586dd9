#pragma once

#include "common/ui/dialog/dialog_route.h"

#include <QPointer>
#include <QWidget>

class ClockTimer;
class QLabel;

// The success message: a c_white box with corner radius 10 holding, top to bottom, a text button at
// the right reading the seconds left and "秒后关闭" (f_12_black40), the success picture 64 x 64 in a
// row 64 high, and the text centred in f_15_black80 (12 pixels either side, 18 above, 22 below). A
// one-second timer counts 5 down to 1 and closes the dialog after the fifth tick; the timer lives
// exactly as long as the dialog is shown.
class IconDialog : public QWidget {
    Q_OBJECT
public:
    IconDialog(QString text, const DialogCloser& closer, QWidget* parent = nullptr);

    static constexpr int kSeconds = 5;

    int secondsLeft() const { return _seconds; }
    QWidget* closeButton() const { return _closeButton; }
    QString closeText() const;
    bool isCounting() const;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void _tick();
    void _stop();

    DialogCloser _closer;
    int _seconds = kSeconds;
    QPointer<ClockTimer> _timer;
    QLabel* _countdown;
    QWidget* _closeButton;
};
