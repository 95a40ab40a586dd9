#pragma once

#include "common/utils/convert/enum_lookup.h"

#include <QNetworkReply>
#include <QString>

#include <memory>
#include <optional>

class ApiException;

// How a request failed before a readable answer arrived.
enum class HttpFailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,  // an HTTP error status
    cancel,
    connectionError,
    unknown,
};
QB_ENUM_NAMES(HttpFailureKind, connectionTimeout, sendTimeout, receiveTimeout, badCertificate, badResponse, cancel,
              connectionError, unknown)

inline QString httpFailureKindName(HttpFailureKind kind) {
    return enumName(kind);
}

// A transport failure of the HTTP client as it passes through the error steps.
struct HttpFailure {
    HttpFailureKind kind = HttpFailureKind::unknown;
    QString message;
    // The HTTP status of a bad response; empty when it could not be read.
    std::optional<int> statusCode;
    QString statusText;
    // The socket-level cause, when there is one (its own message).
    std::optional<QString> socketError;
    // The request certainly never reached the server (refused, host lookup failed, connect timed
    // out), so sending it again cannot repeat what the server did.
    bool requestNotSent = false;
    // Qt's HTTP layer already sent the request a second time on its own (the client's requests refuse
    // that, but a protocol that resends without asking may still do it): that was its one retry.
    bool resentByNetworkLayer = false;
    // The classified form, set by the error interceptor.
    std::shared_ptr<ApiException> exception;

    // "HttpFailure [kind]: message", then the socket error and the exception's text form. The error
    // translation searches this text, so it carries the underlying error's words.
    QString toString() const;

    // The failure of a reply that ended without an HTTP status. Socket-level errors come out
    // unclassified with their cause, for the error interceptor to word by the device's connectivity.
    static HttpFailure fromNetworkError(QNetworkReply::NetworkError error, const QString& errorText,
                                        const QString& host);
    static HttpFailure connectTimedOut(int afterMs);
    static HttpFailure receiveTimedOut(int afterMs);
    // An answer outside 2xx, a redirect included: redirects are never followed.
    static HttpFailure badStatus(int statusCode, const QString& statusText);
};
