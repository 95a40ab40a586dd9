#include "common/ui/toast/error_report.h"

#include "common/ui/toast/toast_utils.h"
#include "common/utils/event/event_bus.h"

QString ErrorReport::textOf(const ApiResponseBase& response) {
    if (response.status()) {
        return QString();
    }
    return response.isLocal() ? response.connectionNotice() : response.errorMessage();
}

bool ErrorReport::show(const ApiResponseBase& response) {
    if (response.status()) {
        return false;
    }
    const QString text = textOf(response);
    if (!text.isEmpty()) {
        ToastUtils::error(text);
    }
    if (!response.isLocal()) {
        eventBus().fireMessage<QString>(XEvent::httpErrorCode, response.code());
    }
    return true;
}

void ErrorReport::showWithCode(const ApiResponseBase& response) {
    if (show(response) && response.isLocal()) {
        ToastUtils::error(response.errorMessage());
    }
}

void ErrorReport::toastSuccess(const QString& text) {
    if (!text.isEmpty()) {
        ToastUtils::toast(text);
    }
}
