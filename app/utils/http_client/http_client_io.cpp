/*
 * Sends a request and hands back the open reply once its head has arrived, trying again after
 * growing pauses while the server answers 503. Network failures are returned at once without a
 * retry. The reply in progress is remembered so that close() can abort it, and a closed client
 * answers every further send as cancelled.
 */
#include "app/utils/http_client/http_client_io.h"

#include "common/utils/http/x_http_client.h"
#include "common/utils/runtime/clock.h"

#include <QNetworkReply>

#include <cmath>

namespace {

void deleteReplyLater(QNetworkReply* reply) {
    if (reply != nullptr) {
        reply->deleteLater();
    }
}

HttpFailure cancelledSend(const QString& host) {
    return HttpFailure::fromNetworkError(QNetworkReply::OperationCanceledError, {}, host);
}

}  // namespace

RetryingHttpClient::RetryingHttpClient(std::shared_ptr<XHttpClient> http) : _http(std::move(http)) {}

RetryingHttpClient::~RetryingHttpClient() {
    close();
}

int RetryingHttpClient::retryDelayMs(int n) {
    // Gives 500, 750 and 1125 ms for n = 0, 1 and 2.
    return static_cast<int>(std::lround(500.0 * std::pow(1.5, n)));
}

void RetryingHttpClient::close() {
    // Set before the abort, so a send that resumes because of it already finds the client closed
    // and returns the cancelled failure.
    _closed = true;
    if (QNetworkReply* reply = _inFlight.data()) {
        _inFlight.clear();
        // Ends the request; whoever reads it sees the end.
        if (!reply->isFinished()) {
            reply->abort();
        }
    }
}

QCoro::Task<RetryingResult> RetryingHttpClient::send(XHttpRequest request) {
    const LifeToken life = _life.token();
    const QString host = request.url.host();
    for (int attempt = 0;; ++attempt) {
        // Tested on each round because close() may have come during the retry pause, when no
        // request is in flight to abort.
        if (_closed) {
            co_return cancelledSend(host);
        }
        OpenReply reply(_http->open(request), &deleteReplyLater);
        _inFlight = reply.get();
        std::optional<HttpFailure> failure = co_await XHttpClient::awaitHead(reply.get(), host);
        life.check();
        if (_closed) {
            co_return cancelledSend(host);
        }
        const bool unavailable = failure && failure->kind == HttpFailureKind::badResponse &&
                                 failure->statusCode.value_or(0) == 503;
        // attempt starts at 0, so at most maxRetries + 1 requests are opened; a 503 on the last
        // one goes to the caller as a reply.
        if (unavailable && attempt < maxRetries) {
            // Not handed over: its body is of no use.
            _inFlight.clear();
            if (!reply->isFinished()) {
                reply->abort();
            }
            reply.reset();
            co_await Clock::delay(retryDelayMs(attempt));
            life.check();
            continue;
        }
        // A bad status is not treated as a failure here. For a reply that is handed over,
        // _inFlight stays set, so close() can still abort it while its body is arriving.
        if (failure && failure->kind != HttpFailureKind::badResponse) {
            _inFlight.clear();
            co_return std::move(*failure);
        }
        // Whatever its status: the caller decides what a status means.
        co_return std::move(reply);
    }
}

std::shared_ptr<RetryingHttpClient> createDefaultHttpClient() {
    return std::make_shared<RetryingHttpClient>(XHttpClient::current());
}
