#pragma once

#include "common/ui/dialog/dialog_presenter.h"

class ComfirmUtil {
public:
    // The message with "取消" / "cancel" and a red confirming button labelled `confirmText`;
    // `submit` only when that button was pressed.
    static QCoro::Task<std::optional<OperationEnum>> showComfirmDialog(QString text, QString confirmText);
};
