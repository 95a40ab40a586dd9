/*
 * Builds a read-only text box filled once with Log::lastLogs(); later lines do not appear.
 */
#include "common/ui/log_view/last_logs_view.h"

#include "common/utils/logger/log.h"

#include <QPlainTextEdit>

QWidget* lastLogsView(QWidget* parent) {
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    view->setPlainText(Log::lastLogs());
    return view;
}
