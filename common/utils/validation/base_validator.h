#pragma once

#include <QWidget>

// An input field that can check its own value. Form validation finds the fields below a part of a
// screen by this kind and asks each one in turn; a field that fails shows its own message and takes
// the input focus.
class BaseValidator : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // True when the field's current value passes its check.
    virtual bool checkValidator() = 0;
};
