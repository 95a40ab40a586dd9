/*
 * Turns a transport failure into an exception object that carries a text and a number. The
 * failure's kind decides first; a bad response is then sorted by its HTTP status, while every
 * other kind gets code -1. The result is handed back through a shared pointer to the base class
 * and is not thrown here, so its subclass can still be told by a dynamic cast.
 */
#include "common/utils/http/api_exception.h"

#include "common/utils/http/http_failure.h"
#include "common/utils/locale/kit_texts.h"

// what() returns a pointer into _what, so the text is built once and kept. Calling toString() here
// works because members are initialized in declaration order and _what is declared last.
ApiException::ApiException(QString message, int code)
    : _message(std::move(message)), _code(code), _what(toString().toStdString()) {}

QString ApiException::toString() const {
    // No separator is added: code 404 with message "gone" gives "404gone".
    return QString::number(_code) + _message;
}

namespace {

std::shared_ptr<ApiException> fromBadResponse(const HttpFailure& failure) {
    if (!failure.statusCode) {
        return std::make_shared<ApiException>(KitText::httpUnknownError.text(), -1);
    }
    const int status = *failure.statusCode;
    switch (status) {
    case 400:
        return std::make_shared<BadRequestException>(KitText::httpBadRequest.text(), status);
    case 401:
        return std::make_shared<UnauthorisedException>(KitText::httpUnauthorised.text(), status);
    case 403:
        return std::make_shared<UnauthorisedException>(KitText::httpForbidden.text(), status);
    case 404:
        return std::make_shared<UnauthorisedException>(KitText::httpNotFound.text(), status);
    case 405:
        return std::make_shared<UnauthorisedException>(KitText::httpMethodNotAllowed.text(), status);
    case 500:
        return std::make_shared<UnauthorisedException>(KitText::httpInternalError.text(), status);
    case 502:
        return std::make_shared<UnauthorisedException>(KitText::httpBadGateway.text(), status);
    case 503:
        return std::make_shared<UnauthorisedException>(KitText::httpServiceUnavailable.text(), status);
    case 505:
        return std::make_shared<UnauthorisedException>(KitText::httpVersionNotSupported.text(), status);
    default:
        // A status without a case, such as 504, keeps the failure's own status text.
        return std::make_shared<ApiException>(failure.statusText, status);
    }
}

}  // namespace

std::shared_ptr<ApiException> ApiException::create(const HttpFailure& failure) {
    switch (failure.kind) {
    case HttpFailureKind::connectionTimeout:
        return std::make_shared<BadRequestException>(KitText::httpConnectTimeout.text(), -1);
    case HttpFailureKind::sendTimeout:
        return std::make_shared<BadRequestException>(KitText::httpSendTimeout.text(), -1);
    case HttpFailureKind::receiveTimeout:
        return std::make_shared<BadRequestException>(KitText::httpReceiveTimeout.text(), -1);
    case HttpFailureKind::badResponse:
        return fromBadResponse(failure);
    case HttpFailureKind::badCertificate:
    case HttpFailureKind::cancel:
    case HttpFailureKind::connectionError:
    case HttpFailureKind::unknown:
        break;
    }
    // These kinds take the failure's message as it is now, so any rewording must happen before
    // create is called.
    return std::make_shared<ApiException>(failure.message, -1);
}
