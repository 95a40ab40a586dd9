/*
 * Passes both texts to the current DialogPresenter and returns its task unchanged.
 */
#include "common/ui/dialog/comfirm_util.h"

QCoro::Task<std::optional<OperationEnum>> ComfirmUtil::showComfirmDialog(QString text, QString confirmText) {
    return DialogPresenter::current().showComfirmDialog(std::move(text), std::move(confirmText));
}
