#pragma once

#include "common/ui/form/view_tree_util.h"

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

// Asks every field of kind `Field` below `node` to check itself, depth first, and stops at the first
// that fails (that field shows its message and takes the focus): only the first failure is shown.
// True when all pass or there is none.
template <typename Field = BaseValidator>
bool checkViewsValidator(QWidget* node) {
    for (Field* field : ViewTreeUtil::filterElements<Field>(node)) {
        if (!field->checkValidator()) {
            return false;
        }
    }
    return true;
}
