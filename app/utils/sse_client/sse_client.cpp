/*
 * Opens a POST request whose answer is a stream of server-sent events and passes the parsed events
 * to one SSEStream. subscribe() returns the stream at once, while a coroutine sends the request,
 * checks the answer and then hands the open reply to an SSEBodyReader, which feeds the parser as
 * bytes arrive. A transport holds one stream and one client at a time, and unsubscribe() ends
 * both. Failures reach the listener through the same stream instead of being thrown.
 */
#include "app/utils/sse_client/sse_client.h"

#include "app/utils/http_client/http_client_io.h"
#include "app/utils/sse_client/sse_event_parser.h"
#include "common/utils/http/x_http_interceptor.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <optional>
#include <variant>

namespace {

// A failure reaches the listener twice: as an error of the stream, then as the "_error_" event.
void reportSseFailure(SSEStream& stream, const QString& text) {
    Log::d(QStringLiteral("---ERROR---"));
    Log::e(QStringLiteral("SSE: ") + text);
    stream.addError(text);
    stream.add(SSEModel{std::nullopt, SSEModel::errorEvent, text});
}

// The error's text names the request, as the network layer names a failed address.
QString sseFailureText(const HttpFailure& failure, const QUrl& url) {
    // User info and query can carry credentials, and this text goes to the log and to the
    // listener, so both are cut out.
    return failure.toString() + QStringLiteral(", uri=") + url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

// Sent when the request phase is over, both after a failed request and right before a healthy
// stream starts to deliver. It does not mean that the stream has ended.
void reportSseDone(SSEStream& stream) {
    Log::d(QStringLiteral("---SSE DONE---"));
    stream.add(SSEModel{std::nullopt, SSEModel::doneEvent, std::nullopt});
}

// Reads the body of one open reply into its stream.
class SSEBodyReader : public QObject {
public:
    // Takes the reply over from its owning handle. The stream is held weakly because the reader is
    // itself handed to that stream; a strong pointer back could keep both alive for good.
    SSEBodyReader(OpenReply reply, std::weak_ptr<SSEStream> stream)
        : _reply(reply.release()),
          _stream(std::move(stream)),
          _parser([this](SSEModel event) {
              if (const auto target = _stream.lock()) {
                  target->add(std::move(event));
              }
          }) {
        QNetworkReply* r = _reply.data();
        QObject::connect(r, &QNetworkReply::readyRead, this, [this] { _read(); });
        QObject::connect(r, &QNetworkReply::finished, this, [this] { _finished(); });
        // Bytes or the end may have come before the signals were connected, and Qt does not repeat
        // a signal for a late receiver, so both are caught up on here.
        if (r->bytesAvailable() > 0) {
            _read();
        }
        if (r->isFinished()) {
            _finished();
        }
    }

    ~SSEBodyReader() override {
        if (QNetworkReply* reply = _reply.data()) {
            // Disconnected first, because abort() emits finished() right away and would call back
            // into this object while it is being destroyed. deleteLater() is used since the
            // destructor may run inside one of the reply's own signals.
            QObject::disconnect(reply, nullptr, this, nullptr);
            // Ends the request when it still runs.
            if (!reply->isFinished()) {
                reply->abort();
            }
            reply->deleteLater();
        }
    }

private:
    void _read() {
        if (_ended || _reply.isNull() || !_reply->isOpen()) {
            return;
        }
        // A chunk can end in the middle of an event, so the one parser is kept for the whole
        // reply.
        _parser.feed(_reply->readAll());
    }

    void _finished() {
        if (_ended || _reply.isNull()) {
            return;
        }
        // Takes the last bytes before `_ended` is set, as _read() does nothing afterwards.
        _read();
        _ended = true;
        const QNetworkReply::NetworkError error = _reply->error();
        // A cancelled operation is what abort() leaves behind, so it is not reported. An end
        // without an error adds nothing to the stream either.
        if (error != QNetworkReply::NoError && error != QNetworkReply::OperationCanceledError) {
            const HttpFailure failure =
                HttpFailure::fromNetworkError(error, _reply->errorString(), _reply->url().host());
            _reportError(sseFailureText(failure, _reply->url()));
        }
    }

    void _reportError(const QString& text) {
        if (const auto target = _stream.lock()) {
            reportSseFailure(*target, text);
        }
    }

    QPointer<QNetworkReply> _reply;
    std::weak_ptr<SSEStream> _stream;
    SSEEventParser _parser;
    bool _ended = false;
};

XHttpRequest sseRequest(const nlohmann::ordered_json& body, const SSEHeaders& headers, const QUrl& url) {
    XHttpRequest request;
    request.path = url.path();
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    bool hasContentType = false;
    for (const auto& [name, value] : headers) {
        // Header names ignore case, so "Content-Type" from the caller also keeps the default from
        // being added a second time.
        if (name.compare(QStringLiteral("content-type"), Qt::CaseInsensitive) == 0) {
            hasContentType = true;
        }
        request.headers.append({name.toUtf8(), value.toUtf8()});
    }
    if (!hasContentType) {
        request.headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("text/plain; charset=utf-8")});
    }
    // Compact JSON. Invalid UTF-8 is written as the replacement character; with the default
    // handler dump() would throw.
    request.body = QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // The answer never completes: no receive limit.
    request.receiveTimeoutMs = 0;
    return request;
}

// The shared client stays alive until send() has returned, even if unsubscribe() has dropped it.
// The stream is only held weakly, so a waiting request does not keep an abandoned one.
QCoro::Task<void> runSseSubscription(std::shared_ptr<RetryingHttpClient> client, std::weak_ptr<SSEStream> weak,
                                     XHttpRequest request) {
    // Copied before the request is moved, for the error texts below.
    const QUrl url = request.url;
    RetryingResult result = co_await client->send(std::move(request));
    const std::shared_ptr<SSEStream> stream = weak.lock();
    if (stream == nullptr || stream->isCancelled()) {
        // Replaced or ended meanwhile: nobody listens any more.
        co_return;
    }
    if (auto* failure = std::get_if<HttpFailure>(&result)) {
        reportSseFailure(*stream, sseFailureText(*failure, url));
        reportSseDone(*stream);
        co_return;
    }
    OpenReply reply = std::move(std::get<OpenReply>(result));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer without a status code reads as 0 and is refused here too, as is a 304; a 204
    // passes.
    if (status < 200 || status > 299) {
        // An error page is not a stream: one blank line in it would count as a healthy connection.
        const HttpFailure failure = HttpFailure::badStatus(
            status, reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        if (!reply->isFinished()) {
            reply->abort();
        }
        reportSseFailure(*stream, sseFailureText(failure, url));
        reportSseDone(*stream);
        co_return;
    }
    // Has to come before the reader is made, since its constructor can already deliver events from
    // buffered bytes.
    reportSseDone(*stream);
    stream->setSource(new SSEBodyReader(std::move(reply), stream));
}

}  // namespace

HttpSSETransport::~HttpSSETransport() {
    unsubscribe();
}

std::shared_ptr<SSEStream> HttpSSETransport::subscribe(nlohmann::ordered_json body, SSEHeaders headers, QString url) {
    // One stream per client: a second request would leak a connection and deliver every event twice.
    unsubscribe();
    auto stream = std::make_shared<SSEStream>();
    Log::d(QStringLiteral("--SUBSCRIBING TO SSE---"));
    _client = createDefaultHttpClient();
    _stream = stream;
    // Strict parsing leaves a malformed address invalid instead of repairing it. QUrl lowercases
    // the scheme, so "HTTPS" passes the check below.
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() ||
        (address.scheme() != QStringLiteral("http") && address.scheme() != QStringLiteral("https"))) {
        reportSseFailure(*stream, QStringLiteral("ArgumentError: Invalid event stream address: ") + url);
        return stream;
    }
    XHttpRequest request = sseRequest(body, headers, address);
    startGuarded(runSseSubscription(_client, stream, std::move(request)), QStringLiteral("SSEClient.subscribeToSSE"));
    return stream;
}

void HttpSSETransport::unsubscribe() {
    // The stream is cancelled before the client closes, so a request that ends because of the
    // closing finds isCancelled() set and reports nothing. Emptying each member first makes a
    // nested or repeated call harmless.
    if (const std::shared_ptr<SSEStream> stream = std::exchange(_stream, nullptr)) {
        stream->cancel();
    }
    if (const std::shared_ptr<RetryingHttpClient> client = std::exchange(_client, nullptr)) {
        client->close();
    }
}

SSETransport& SSEClient::transport() {
    static HttpSSETransport http;
    // A registered transport goes before the built-in one. The choice is made on each call, so
    // subscribing and unsubscribing meet the same transport only while the registration stays
    // unchanged.
    return ServiceRegistry::instance().findOr<SSETransport>(http);
}

std::shared_ptr<SSEStream> SSEClient::subscribeToSSE(nlohmann::ordered_json body, SSEHeaders headers, QString url) {
    return transport().subscribe(std::move(body), std::move(headers), std::move(url));
}

void SSEClient::unsubscribeFromSSE() {
    transport().unsubscribe();
}
