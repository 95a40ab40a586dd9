#pragma once

#include "common/utils/http/http_failure.h"

// Which failed requests the client sends once more, and when.
class RetryStep {
public:
    static constexpr int maxRetries = 1;

    // Every failure but a cancelled request; an HTTP error status only when it is one that a second
    // attempt may cure.
    static bool shouldRetry(const HttpFailure& failure);
    static bool isRetryableStatus(int status);
    // Wait before the given retry (1-based): 1 s, 2 s, 3 s.
    static int delayMs(int retry);
};
