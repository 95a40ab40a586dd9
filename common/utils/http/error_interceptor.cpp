#include "common/utils/http/error_interceptor.h"

#include "common/utils/http/api_exception.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/logger/log.h"

#include <algorithm>

namespace {

QString noteOf(HttpFailureKind kind) {
    switch (kind) {
    case HttpFailureKind::connectionTimeout:
        return QStringLiteral("连接超时");
    case HttpFailureKind::sendTimeout:
        return QStringLiteral("请求超时");
    case HttpFailureKind::receiveTimeout:
        return QStringLiteral("响应超时");
    case HttpFailureKind::badResponse:
        return QStringLiteral("返回异常");
    case HttpFailureKind::cancel:
        return QStringLiteral("请求取消");
    default:
        return QStringLiteral("未知错误") + httpFailureKindName(kind);
    }
}

}  // namespace

QCoro::Task<bool> ErrorInterceptor::isConnected() {
    // Held for the wait: a registration may change meanwhile.
    const std::shared_ptr<NetworkConnectivity> connectivity = NetworkConnectivity::instance();
    const QList<ConnectivityKind> kinds = co_await connectivity->checkConnectivity();
    co_return std::any_of(kinds.begin(), kinds.end(), [](ConnectivityKind kind) { return kind != ConnectivityKind::none; });
}

QCoro::Task<HttpFailure> ErrorInterceptor::onError(HttpFailure failure) {
    Log::d(QStringLiteral("ErrorInterceptor: ") + noteOf(failure.kind));
    if (failure.kind == HttpFailureKind::unknown) {
        const bool connected = co_await isConnected();
        if (connected || !failure.socketError) {
            failure.message = QStringLiteral("当前网络不可用，请检查您的网络");
        } else {
            failure.socketError = QStringLiteral("当前无网络，请连接网络");
        }
        failure.kind = HttpFailureKind::connectionError;
    }
    failure.exception = ApiException::create(failure);
    Log::d(QStringLiteral("ErrorInterceptor: ") + failure.exception->toString());
    co_return failure;
}
