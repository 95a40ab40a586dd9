#pragma once

#include "common/utils/http/x_http_interceptor.h"

// Tells the user about a call: puts up the loading overlay for the call's duration when it asks for
// it, and shows the error toast of a failed envelope, or of a connection failure with a message,
// when the call shows errors.
class ReportingInterceptor : public XHttpInterceptor {
public:
    void onCallStarted(XHttpCall& call) override;
    void onCallFinished(XHttpCall& call, const ApiResponseBase& result) override;
};
