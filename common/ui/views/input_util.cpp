/*
 * Moves the keyboard focus to the given node or, without one, clears it in the context's window;
 * with neither, nothing happens.
 */
#include "common/ui/views/input_util.h"

#include <QWidget>

void InputUtil::closeKeyboard(QWidget* context, QWidget* focusNode) {
    if (focusNode != nullptr) {
        focusNode->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (context != nullptr) {
        if (QWidget* focused = context->window()->focusWidget()) {
            focused->clearFocus();
        }
    }
}
