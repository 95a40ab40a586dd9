#include "common/utils/http/loading_interceptor.h"

#include "common/utils/runtime/loading_indicator.h"

void LoadingInterceptor::onCallStarted(XHttpCall& call) {
    if (!call.showLoading) {
        return;
    }
    if (LoadingIndicator* overlay = LoadingIndicator::current()) {
        overlay->showLoading();
        call.loadingShown = true;
    }
}

void LoadingInterceptor::onCallFinished(XHttpCall& call, const ApiResponseBase& result) {
    Q_UNUSED(result);
    if (call.loadingShown) {
        call.loadingShown = false;
        if (LoadingIndicator* overlay = LoadingIndicator::current()) {
            overlay->hideLoading();
        }
    }
}
