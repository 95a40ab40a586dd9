#pragma once

#include "common/ui/dialog/dialog_presenter.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// The two-button message dialog: a c_white box with corner radius 10; the main text centred in an
// area 134 pixels high with 28 pixels of room either side; a divider; a row 50 pixels high of two
// equal buttons split by a vertical divider: "取消" / "cancel" on the left and the confirming text
// on the right.
class CustomDialog : public QWidget {
    Q_OBJECT
public:
    CustomDialog(const CustomDialogOptions& options, const DialogCloser& closer, QWidget* parent = nullptr);

    static constexpr int kTextAreaHeight = 134;
    static constexpr int kButtonHeight = 50;

    QLabel* mainLabel() const { return _main; }
    QWidget* leftButton() const { return _left; }
    QWidget* rightButton() const { return _right; }
    QSize sizeHint() const override { return {320, kTextAreaHeight + 1 + kButtonHeight}; }

    // The parts of its look other message dialogs share: a button of the bottom row (its label
    // centred in `style`, kButtonHeight high) and a one-pixel divider.
    static QWidget* button(const QString& text, TextStyleName style, std::function<void()> onTap);
    static QWidget* divider(bool vertical);

private:
    QLabel* _main;
    QWidget* _left;
    QWidget* _right;
};
