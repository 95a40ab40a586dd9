#pragma once

#include "common/utils/http/x_http_interceptor.h"

// Classifies every transport failure: notes it, rewrites an unclassified one into a connection
// error with a message that tells whether the device is online, and attaches its ApiException.
class ErrorInterceptor : public XHttpInterceptor {
public:
    QCoro::Task<HttpFailure> onError(HttpFailure failure) override;

    // Whether the platform reports at least one connection kind other than none.
    static QCoro::Task<bool> isConnected();
    // The note for a failure of this kind ("连接超时" for a connection time-out, and so on).
    static QString noteOf(HttpFailureKind kind);
};
