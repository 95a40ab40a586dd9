#pragma once

#include "common/utils/http/x_http_interceptor.h"

// Puts up the loading overlay for the duration of a call that asks for it. A call's failure is never
// shown here: the caller that started the call tells the user.
class LoadingInterceptor : public XHttpInterceptor {
public:
    void onCallStarted(XHttpCall& call) override;
    void onCallFinished(XHttpCall& call, const ApiResponseBase& result) override;
};
