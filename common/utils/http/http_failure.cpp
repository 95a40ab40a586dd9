/*
 * Builds the failure record for each way a request can end without a usable answer, and renders it
 * as text. The factories fill in kind, wording and whether the request can have been sent, but
 * leave the exception empty, since classification comes later. ErrorInterceptor relies on the kind
 * and socket cause chosen here to decide what it rewrites.
 */
#include "common/utils/http/http_failure.h"

#include "common/utils/http/api_exception.h"

QString HttpFailure::toString() const {
    QString text = QStringLiteral("HttpFailure [") + httpFailureKindName(kind) + QStringLiteral("]: ") + message;
    // A refused connection reads "HttpFailure [unknown]: Connection refused (SocketException:
    // Connection refused)" before it is classified.
    if (socketError) {
        text += QStringLiteral(" (SocketException: ") + *socketError + QStringLiteral(")");
    }
    if (exception) {
        text += QStringLiteral(" ") + exception->toString();
    }
    return text;
}

HttpFailure HttpFailure::fromNetworkError(QNetworkReply::NetworkError error, const QString& errorText,
                                          const QString& host) {
    HttpFailure failure;
    // The wording the error translation knows ("connection refused", "failed host lookup", ...).
    auto socketLevel = [&failure](const QString& cause, bool notSent) {
        // The kind must be unknown, the only one for which ErrorInterceptor checks connectivity.
        // The cause goes into both texts because that step overwrites one of them.
        failure.kind = HttpFailureKind::unknown;
        failure.message = cause;
        failure.socketError = cause;
        failure.requestNotSent = notSent;
    };
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        // Without a connection the request cannot have gone out, so it is marked as not sent.
        socketLevel(QStringLiteral("Connection refused"), true);
        break;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        socketLevel(QStringLiteral("Failed host lookup: '") + host + QStringLiteral("'"), true);
        break;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    // Closed after the body went out, and the body may not go out twice.
    case QNetworkReply::ContentReSendError:
        // The server may have acted on the request before the connection closed, so it is not
        // marked as unsent.
        socketLevel(QStringLiteral("Connection closed before full response was received"), false);
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        // These codes do not prove that nothing was sent, hence false.
        socketLevel(QStringLiteral("No route to host"), false);
        break;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        // Here requestNotSent stays false, unlike in connectTimedOut, so this failure makes no
        // promise that a repeat is harmless.
        failure.kind = HttpFailureKind::connectionTimeout;
        failure.message = QStringLiteral("Connection timed out");
        failure.socketError = errorText;
        break;
    case QNetworkReply::OperationCanceledError:
        failure.kind = HttpFailureKind::cancel;
        failure.message = QStringLiteral("Request cancelled");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        failure.kind = HttpFailureKind::badCertificate;
        failure.message = QStringLiteral("Bad certificate: ") + errorText;
        break;
    // No socket cause is set, so ErrorInterceptor replaces this message whether the device is
    // online or not.
    default:
        failure.kind = HttpFailureKind::unknown;
        failure.message = errorText;
        break;
    }
    return failure;
}

HttpFailure HttpFailure::connectTimedOut(int afterMs) {
    HttpFailure failure;
    failure.kind = HttpFailureKind::connectionTimeout;
    failure.message = QStringLiteral("Connection timed out after %1 ms").arg(afterMs);
    failure.requestNotSent = true;
    return failure;
}

HttpFailure HttpFailure::receiveTimedOut(int afterMs) {
    HttpFailure failure;
    failure.kind = HttpFailureKind::receiveTimeout;
    // The request has gone out by now, so requestNotSent keeps its default of false.
    failure.message = QStringLiteral("No answer within %1 ms of sending the request").arg(afterMs);
    return failure;
}

HttpFailure HttpFailure::badStatus(int statusCode, const QString& statusText) {
    HttpFailure failure;
    failure.kind = HttpFailureKind::badResponse;
    failure.message = QStringLiteral("HTTP status error %1 %2").arg(statusCode).arg(statusText);
    // Status 302 with text "Found" gives "HTTP status error 302 Found (redirects are not
    // followed)".
    if (statusCode >= 300 && statusCode < 400) {
        failure.message += QStringLiteral(" (redirects are not followed)");
    }
    // ApiException::create reads both fields: the status picks the exception, and the text serves
    // statuses that have no wording of their own.
    failure.statusCode = statusCode;
    failure.statusText = statusText;
    return failure;
}
