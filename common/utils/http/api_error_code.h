#pragma once

#include <QString>

// Result codes that mean something to the client: the server's expired sign-in, and the local codes
// the client makes itself when a call does not reach a readable envelope.
class ApiErrorCode {
public:
    // The sign-in has expired (server code).
    static QString tokenExpired() { return QStringLiteral("10005"); }
    // The server's message for a request without a usable token, in lower case.
    static QString tokenErrorMessage() { return QStringLiteral("jwt string argument cannot be null or empty"); }

    // HTTP status other than 200, or an empty answer.
    static QString httpStatus() { return QStringLiteral("-101"); }
    // An error that is not a transport failure.
    static QString otherError() { return QStringLiteral("-1000"); }
    // A transport failure: time-out, connection failure, HTTP error status, cancellation.
    static QString transportFailure() { return QStringLiteral("-2000"); }
    // Refused before any request was sent.
    static QString refused() { return QStringLiteral("-1"); }
};
