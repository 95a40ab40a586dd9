#pragma once

#include "common/utils/http/form_data.h"
#include "common/utils/http/http_failure.h"
#include "common/utils/runtime/loading_indicator.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiResponseBase;

// A signed request as the client sends it (and resends it on a retry, unchanged).
struct XHttpRequest {
    // Ordinary calls give up on an answer that has not come this long after the request went out.
    static constexpr int defaultReceiveTimeoutMs = 60000;

    QString path;          // the caller's path
    QByteArray method;     // the method on the wire ("GET", "POST", ...)
    QUrl url;              // the signed address
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;       // JSON body; empty for GET and multipart
    std::optional<FormData> form;
    // Restarted by every piece of the answer; 0 waits for ever (a stream of events).
    int receiveTimeoutMs = defaultReceiveTimeoutMs;
    // The clock time (Clock::elapsedMs) by which the whole call, retries included, gives up on an
    // answer; no attempt waits past it. 0: none.
    qint64 answerByMs = 0;
    // The server takes this request twice as once (a message send carries its guid), so Qt's HTTP
    // layer may send it again when its connection closes before any answer. Off: never resent.
    bool resendSafe = false;
};

// An answer with a success status, before its envelope is read.
struct XHttpResponse {
    int statusCode = 0;
    QString statusText;
    QByteArray body;
};

// How a call ended, for the steps that see every call.
enum class XHttpCallEnd {
    envelope,          // the server's envelope was read (its status may be false)
    httpStatus,        // a status other than 200, or no body
    transportFailure,  // see XHttpCall::failure
    otherError,        // signing or reading failed
};

// One call from start to end, all its attempts included.
struct XHttpCall {
    QString path;
    bool showLoading = false;
    // The user signed in when the call started (token and id); empty when nobody was. Every attempt
    // goes with them, so a sign-out while the call is on its way never sends it without its token.
    QString token;
    qint64 userId = 0;
    XHttpCallEnd end = XHttpCallEnd::otherError;
    // The failure that ended the call, after the error steps and any retry.
    std::optional<HttpFailure> failure;
    // Kept by the loading step: the loading overlay it holds up for this call.
    std::shared_ptr<LoadingIndicator::Shown> loading;
};

// A step that sees every call, and every request, response and failure of each attempt, in the order
// it was added.
class XHttpInterceptor {
public:
    virtual ~XHttpInterceptor() = default;
    virtual void onCallStarted(XHttpCall& call) { Q_UNUSED(call); }
    virtual void onRequest(XHttpRequest& request) { Q_UNUSED(request); }
    virtual void onResponse(XHttpResponse& response) { Q_UNUSED(response); }
    virtual QCoro::Task<HttpFailure> onError(HttpFailure failure) { co_return failure; }
    virtual void onCallFinished(XHttpCall& call, const ApiResponseBase& result) {
        Q_UNUSED(call);
        Q_UNUSED(result);
    }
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
