/*
 * Both names lead to the presenter's one success dialog, so they cannot differ in behaviour.
 */
#include "common/ui/dialog/message_dialog_util.h"

QCoro::Task<void> MessageDialogUtil::showSuccessDialog(QString text) {
    return DialogPresenter::current().showSuccessDialog(std::move(text));
}

QCoro::Task<void> MessageDialogUtil::showIconDialog(QString text) {
    return DialogPresenter::current().showSuccessDialog(std::move(text));
}
