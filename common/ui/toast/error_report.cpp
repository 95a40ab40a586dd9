/*
 * Turns a failed response into error toasts and does nothing for a successful one; an empty text
 * is dropped before it reaches ToastUtils.
 */
#include "common/ui/toast/error_report.h"

#include "common/ui/toast/toast_utils.h"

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
    return true;
}

void ErrorReport::showInWords(const ApiResponseBase& response, const QString& words) {
    if (response.status()) {
        return;
    }
    toastError(words);
}

void ErrorReport::showWithCode(const ApiResponseBase& response) {
    // A failure that is not local has already shown errorMessage() through show(); only a local
    // one, which showed its connection notice, needs it added.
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
