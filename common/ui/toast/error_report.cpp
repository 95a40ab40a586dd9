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
    toastError(textOf(response));
    postCode(response);
    return true;
}

void ErrorReport::showInWords(const ApiResponseBase& response, const QString& words) {
    if (response.status()) {
        return;
    }
    toastError(words);
    postCode(response);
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

void ErrorReport::toastError(const QString& text) {
    if (!text.isEmpty()) {
        ToastUtils::error(text);
    }
}

void ErrorReport::postCode(const ApiResponseBase& response) {
    if (!response.isLocal()) {
        eventBus().fireMessage<QString>(XEvent::httpErrorCode, response.code());
    }
}
