#pragma once

#include "common/utils/http/http_failure.h"
#include "common/utils/http/x_http_interceptor.h"
#include "common/utils/runtime/lifetime.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <variant>

class QNetworkReply;
class XHttpClient;

// An open reply: its head has arrived, its body goes on arriving. Deleted (later) with the handle.
using OpenReply = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)>;

// What a retrying send ends with: the reply (any status, 503 included after the last try) or the
// transport failure of the attempt that failed.
using RetryingResult = std::variant<OpenReply, HttpFailure>;

// Sends one request up to four times: again only when the server answers 503 (it did not take the
// request on), after 500 ms, 750 ms and 1125 ms; the body goes out unchanged each time. A transport
// failure is not retried. Replies are handed over as soon as their head has arrived, so a long
// answer (an event stream) is read as it comes. `close` ends the open attempt or the wait for the
// next; a closed client sends nothing more.
class RetryingHttpClient {
public:
    static constexpr int maxRetries = 3;

    // On the HTTP client of the run (its network manager, cookies and connect limit).
    explicit RetryingHttpClient(std::shared_ptr<XHttpClient> http);
    ~RetryingHttpClient();
    RetryingHttpClient(const RetryingHttpClient&) = delete;
    RetryingHttpClient& operator=(const RetryingHttpClient&) = delete;

    // The wait before retry `n` (from 0): 500 ms x 1.5^n.
    static int retryDelayMs(int n);

    // The reply of the last attempt, or the failure that ended the send (a cancelled one once closed).
    QCoro::Task<RetryingResult> send(XHttpRequest request);
    void close();

private:
    std::shared_ptr<XHttpClient> _http;
    QPointer<QNetworkReply> _inFlight;
    bool _closed = false;
    Lifetime _life;
};

// A new retrying client on the HTTP client of the run.
std::shared_ptr<RetryingHttpClient> createDefaultHttpClient();
