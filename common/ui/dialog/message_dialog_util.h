#pragma once

#include "common/ui/dialog/dialog_presenter.h"

class MessageDialogUtil {
public:
    // The success picture and `text`, with a "n秒后关闭" button counting 5, 4, 3, 2, 1; closes itself
    // after five seconds. Completes when it has closed, however that happened.
    static QCoro::Task<void> showSuccessDialog(QString text);
    // The same dialog (on the current page stack).
    static QCoro::Task<void> showIconDialog(QString text);
};
