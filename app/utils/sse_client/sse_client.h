#pragma once

#include "app/utils/sse_client/sse_stream.h"

#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class RetryingHttpClient;

// Header name and value, in the order they go out.
using SSEHeaders = QList<QPair<QString, QString>>;

// How event streams are opened: one subscription at a time. Tests register their own in the
// ServiceRegistry; `SSEClient` uses the registered one, else the HTTP one.
class SSETransport {
public:
    virtual ~SSETransport() = default;
    // Ends the subscription held (its request and its deliveries), then opens the new one.
    virtual std::shared_ptr<SSEStream> subscribe(nlohmann::ordered_json body, SSEHeaders headers, QString url) = 0;
    // Ends the subscription held, if any.
    virtual void unsubscribe() = 0;
};

// The HTTP event stream: a long POST of the body's JSON text (text/plain; charset=utf-8 unless the
// headers name a content type) through a retrying client, its reply read as it arrives.
//
// The stream first gets "_done_" when the reply's head has arrived and its body will follow, then
// the events of the body. Any failure gives an error of the stream and then "_error_", both with the
// error's text (which names the address): a failed send (followed by "_done_"), a status outside
// 2xx after the retries (its body is not read as events; followed by "_done_") or a dropped
// connection. The end of the body is not reported. Failures are logged, never
// shown: whoever listens decides what to do. Headers are never logged (one carries the sign-in token).
class HttpSSETransport : public SSETransport {
public:
    HttpSSETransport() = default;
    ~HttpSSETransport() override;

    std::shared_ptr<SSEStream> subscribe(nlohmann::ordered_json body, SSEHeaders headers, QString url) override;
    void unsubscribe() override;


private:
    std::shared_ptr<RetryingHttpClient> _client;
    std::shared_ptr<SSEStream> _stream;
};

// The process's event-stream subscription, through the registered transport.
class SSEClient {
public:
    static std::shared_ptr<SSEStream> subscribeToSSE(nlohmann::ordered_json body, SSEHeaders headers, QString url);
    static void unsubscribeFromSSE();

    // The registered transport, else the HTTP one of the process.
    static SSETransport& transport();
};
