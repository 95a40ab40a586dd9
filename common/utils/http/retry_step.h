#pragma once

#include "common/utils/http/http_failure.h"

#include <QByteArray>

// Which failed requests the client sends once more, and when.
class RetryStep {
public:
    static constexpr int maxRetries = 1;

    // Never a request that Qt's HTTP layer already sent twice. GET and HEAD: every failure but a cancelled
    // request, an HTTP error status only when it is one that a second attempt may cure. A request marked
    // resend-safe (the server takes it twice as once) goes again as a GET does, whatever its method.
    // Departure: any other method goes again only when it surely never reached the server (or got a 503), not
    // after every failure: a second attempt of one that did would make a second ledger or charge.
    static bool shouldRetry(const QByteArray& method, const HttpFailure& failure, bool resendSafe = false);
    static bool isRetryableStatus(int status);
    // Wait before the given retry (1-based): 1 s, 2 s, 3 s.
    static int delayMs(int retry);
};
