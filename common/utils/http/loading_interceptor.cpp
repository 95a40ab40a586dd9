/*
 * Ties a `LoadingIndicator::Shown` object to the call, made at its start and released at its end.
 */
#include "common/utils/http/loading_interceptor.h"

void LoadingInterceptor::onCallStarted(XHttpCall& call) {
    if (call.showLoading) {
        call.loading = std::make_shared<LoadingIndicator::Shown>();
    }
}

void LoadingInterceptor::onCallFinished(XHttpCall& call, const ApiResponseBase& result) {
    Q_UNUSED(result);
    call.loading.reset();
}
