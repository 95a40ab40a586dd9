/*
 * Shows the overlay when a call starts; at its end shows an error toast if one is due, then takes
 * the overlay down. `call.loadingShown` remembers between the two whether this call put the
 * overlay up, so a call that showed nothing hides nothing.
 */
#include "common/utils/http/reporting_interceptor.h"

#include "common/utils/http/api_response.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/toast/toast_utils.h"

void ReportingInterceptor::onCallStarted(XHttpCall& call) {
    if (!call.showLoading) {
        return;
    }
    if (LoadingIndicator* overlay = LoadingIndicator::current()) {
        overlay->showLoading();
        call.loadingShown = true;
    }
}

void ReportingInterceptor::onCallFinished(XHttpCall& call, const ApiResponseBase& result) {
    if (call.showError) {
        if (call.end == XHttpCallEnd::envelope && !result.status()) {
            // A failed envelope's message is shown even when empty; only the connection failure
            // below is tested for a text.
            ToastUtils::error(result.errorMessage());
        } else if (call.end == XHttpCallEnd::transportFailure && call.failure &&
                   call.failure->kind == HttpFailureKind::connectionError && !call.failure->message.isEmpty()) {
            ToastUtils::error(call.failure->message);
        }
    }
    if (call.loadingShown) {
        call.loadingShown = false;
        if (LoadingIndicator* overlay = LoadingIndicator::current()) {
            overlay->hideLoading();
        }
    }
}
