#pragma once

#include "common/utils/http/form_data.h"
#include "common/utils/http/http_failure.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

// A signed request as the client sends it (and resends it on a retry, unchanged).
struct XHttpRequest {
    QString path;          // the caller's path
    QByteArray method;     // the method on the wire ("GET", "POST", ...)
    QUrl url;              // the signed address
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;       // JSON body; empty for GET and multipart
    std::optional<FormData> form;
};

// An answer with a success status, before its envelope is read.
struct XHttpResponse {
    int statusCode = 0;
    QString statusText;
    QByteArray body;
};

// A step that sees every request, response and failure of the client, in the order it was added.
class XHttpInterceptor {
public:
    virtual ~XHttpInterceptor() = default;
    virtual void onRequest(XHttpRequest& request) { Q_UNUSED(request); }
    virtual void onResponse(XHttpResponse& response) { Q_UNUSED(response); }
    virtual QCoro::Task<HttpFailure> onError(HttpFailure failure) { co_return failure; }
};

// Hands every request on unchanged; the place for request-side hooks.
class RequestInterceptor : public XHttpInterceptor {
public:
    void onRequest(XHttpRequest& request) override { Q_UNUSED(request); }
};

// Hands every response on unchanged; the place for response-side hooks.
class ResponseInterceptor : public XHttpInterceptor {
public:
    void onResponse(XHttpResponse& response) override { Q_UNUSED(response); }
};
