/*
 * Decides from fixed tables, without any state, whether a failed request goes out again and after
 * what wait.
 */
#include "common/utils/http/retry_step.h"

#include <algorithm>
#include <array>

namespace {
constexpr std::array<int, 18> retryableStatuses{408, 429, 440, 460, 499, 500, 502, 503, 504,
                                                520, 521, 522, 523, 524, 525, 527, 598, 599};
constexpr std::array<int, 3> delays{1000, 2000, 3000};

bool repeatable(const QByteArray& method) {
    return method == "GET" || method == "HEAD";
}
}  // namespace

bool RetryStep::isRetryableStatus(int status) {
    return std::find(retryableStatuses.begin(), retryableStatuses.end(), status) != retryableStatuses.end();
}

bool RetryStep::shouldRetry(const QByteArray& method, const HttpFailure& failure, bool resendSafe) {
    if (failure.kind == HttpFailureKind::cancel || failure.resentByNetworkLayer) {
        return false;
    }
    // An unmarked POST is settled here: a 503 lets it go again, a 502 does not, although 502 is in
    // the table.
    if (!repeatable(method) && !resendSafe) {
        return failure.requestNotSent || failure.statusCode == 503;
    }
    if (failure.kind == HttpFailureKind::badResponse) {
        return failure.statusCode && isRetryableStatus(*failure.statusCode);
    }
    return true;
}

int RetryStep::delayMs(int retry) {
    // Retry 1 gives index 0 (1000 ms) and retry 3 index 2 (3000 ms); 0 is clamped to the first
    // entry, 7 to the last.
    const int index = std::clamp(retry - 1, 0, int(delays.size()) - 1);
    return delays[std::size_t(index)];
}
