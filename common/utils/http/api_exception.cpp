#include "common/utils/http/api_exception.h"

#include "common/utils/http/http_failure.h"

ApiException::ApiException(QString message, int code)
    : _message(std::move(message)), _code(code), _what(toString().toStdString()) {}

QString ApiException::toString() const {
    return QString::number(_code) + _message;
}

namespace {

std::shared_ptr<ApiException> fromBadResponse(const HttpFailure& failure) {
    if (!failure.statusCode) {
        return std::make_shared<ApiException>(QStringLiteral("未知错误"), -1);
    }
    const int status = *failure.statusCode;
    switch (status) {
    case 400:
        return std::make_shared<BadRequestException>(QStringLiteral("请求语法错误"), status);
    case 401:
        return std::make_shared<UnauthorisedException>(QStringLiteral("没有权限"), status);
    case 403:
        return std::make_shared<UnauthorisedException>(QStringLiteral("服务器拒绝执行"), status);
    case 404:
        return std::make_shared<UnauthorisedException>(QStringLiteral("无法连接服务器"), status);
    case 405:
        return std::make_shared<UnauthorisedException>(QStringLiteral("请求方法被禁止"), status);
    case 500:
        return std::make_shared<UnauthorisedException>(QStringLiteral("服务器内部错误"), status);
    case 502:
        return std::make_shared<UnauthorisedException>(QStringLiteral("无效的请求"), status);
    case 503:
        return std::make_shared<UnauthorisedException>(QStringLiteral("服务器挂了"), status);
    case 505:
        return std::make_shared<UnauthorisedException>(QStringLiteral("不支持HTTP协议请求"), status);
    default:
        return std::make_shared<ApiException>(failure.statusText, status);
    }
}

}  // namespace

std::shared_ptr<ApiException> ApiException::create(const HttpFailure& failure) {
    switch (failure.kind) {
    case HttpFailureKind::connectionTimeout:
        return std::make_shared<BadRequestException>(QStringLiteral("连接超时"), -1);
    case HttpFailureKind::sendTimeout:
        return std::make_shared<BadRequestException>(QStringLiteral("请求超时"), -1);
    case HttpFailureKind::receiveTimeout:
        return std::make_shared<BadRequestException>(QStringLiteral("响应超时"), -1);
    case HttpFailureKind::badResponse:
        return fromBadResponse(failure);
    case HttpFailureKind::badCertificate:
    case HttpFailureKind::cancel:
    case HttpFailureKind::connectionError:
    case HttpFailureKind::unknown:
        break;
    }
    return std::make_shared<ApiException>(failure.message, -1);
}
