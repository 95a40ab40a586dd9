/*
 * Gives a failed request its final wording and its exception. The kind is logged as it arrived, an
 * unknown kind is rewritten after a connectivity check, and the exception is built from the
 * result. Kinds that are already known skip the check and its wait.
 */
#include "common/utils/http/error_interceptor.h"

#include "common/utils/http/api_exception.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"

#include <algorithm>

QString ErrorInterceptor::noteOf(HttpFailureKind kind) {
    switch (kind) {
    case HttpFailureKind::connectionTimeout:
        return KitText::httpConnectTimeout.text();
    case HttpFailureKind::sendTimeout:
        return KitText::httpSendTimeout.text();
    case HttpFailureKind::receiveTimeout:
        return KitText::httpReceiveTimeout.text();
    case HttpFailureKind::badResponse:
        return KitText::httpBadResponse.text();
    case HttpFailureKind::cancel:
        return KitText::httpCancelled.text();
    default:
        return KitText::httpUnknownKind.text().arg(httpFailureKindName(kind));
    }
}

QCoro::Task<bool> ErrorInterceptor::isConnected() {
    // Held for the wait: a registration may change meanwhile.
    const std::shared_ptr<NetworkConnectivity> connectivity = NetworkConnectivity::instance();
    const QList<ConnectivityKind> kinds = co_await connectivity->checkConnectivity();
    // An empty list counts as offline, since any_of over nothing is false.
    co_return std::any_of(kinds.begin(), kinds.end(), [](ConnectivityKind kind) { return kind != ConnectivityKind::none; });
}

QCoro::Task<HttpFailure> ErrorInterceptor::onError(HttpFailure failure) {
    Log::d(QStringLiteral("ErrorInterceptor: ") + noteOf(failure.kind));
    if (failure.kind == HttpFailureKind::unknown) {
        const bool connected = co_await isConnected();
        // Only one of the two texts is replaced, so the other keeps the original cause. Offline
        // with "Connection refused", message stays and socketError changes; online it is the
        // reverse.
        if (connected || !failure.socketError) {
            failure.message = KitText::httpNetworkUnavailable.text();
        } else {
            failure.socketError = KitText::httpNoNetwork.text();
        }
        failure.kind = HttpFailureKind::connectionError;
    }
    // Must come after the rewrite: the exception takes its own copy of the text, and later changes
    // to the failure would not reach it.
    failure.exception = ApiException::create(failure);
    Log::d(QStringLiteral("ErrorInterceptor: ") + failure.exception->toString());
    co_return failure;
}
