/*
 * Lets a test make HTTP calls as if they were blocking, and collects the events of a long-lived
 * stream. LoopbackTestClient wraps the XHttp coroutines in runTask; its constructor sets up the
 * services and as() or signOut() decides which user profile is registered for the calls that
 * follow. Its raw() bypasses XHttp and builds the request by hand. EventStreamReader is fed by Qt
 * signals, so its events and flags change only while an event loop runs, as in waitFor or spinFor.
 */
#include "tests/server_tests/loopback_test_client.h"

#include "common/utils/config/app_env.h"
#include "common/utils/http/x_http.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>

namespace {

// Path and body are taken by value so that they live in the coroutine's frame while it is
// suspended.
QCoro::Task<ApiResponse<Json>> postJson(QString path, Json body) {
    co_return co_await XHttp::post<Json>(std::move(path), body, XHttpOptions{false});
}

QCoro::Task<ApiResponse<Json>> getJson(QString path, std::optional<Json> query) {
    if (query) {
        // XHttp::get receives a pointer to the query, so the copy has to stay alive until the
        // awaited call is finished. As a local of the coroutine it does.
        Json q = *query;
        co_return co_await XHttp::get<Json>(std::move(path), &q, XHttpOptions{false});
    }
    co_return co_await XHttp::get<Json>(std::move(path), nullptr, XHttpOptions{false});
}

QCoro::Task<ApiResponse<Json>> postFormJson(QString path, QList<QPair<QString, QVariant>> fields) {
    co_return co_await XHttp::postMultiPartForm2<Json>(std::move(path), std::move(fields), 1200, false);
}

}  // namespace

// Each round handles what is pending, for at most about 5 ms, before the time is looked at again.
// A slow handler can therefore stretch the wait beyond `ms`.
void spinFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// ---- LoopbackTestClient ----

LoopbackTestClient::LoopbackTestClient(qbtest::LoopbackServer& server)
    : _server(server), _toasts(RecordingToast::install()), _client(std::make_shared<XHttpClient>()) {
    // The address is read once, here, so the server has to be started before the client is made.
    const QString root = QString::fromStdString(server.rootUrl());
    ServiceRegistry::instance().put(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
}

LoopbackTestClient::~LoopbackTestClient() {
    // The profile goes first, then the two services that no ScopedService member holds. The HTTP
    // client is released after this body, when the members are destroyed.
    _profile.reset();
    ServiceRegistry::instance().remove<ToastPresenter>(true);
    ServiceRegistry::instance().remove<AppEnv>(true);
}

void LoopbackTestClient::as(const TestUser& user) {
    as(user.userId, user.token);
}

void LoopbackTestClient::as(qint64 userId, const std::string& token) {
    // Ends the previous user's registration before the new TestProfile is built. With emplace
    // alone the old one would still be registered while the argument is evaluated.
    _profile.reset();
    _profile.emplace(std::make_shared<TestProfile>(userId, QString::fromStdString(token)));
}

void LoopbackTestClient::signOut() {
    _profile.reset();
}

ApiResponse<Json> LoopbackTestClient::post(const QString& path, Json body) {
    return runTask(postJson(path, std::move(body)));
}

ApiResponse<Json> LoopbackTestClient::get(const QString& path, std::optional<Json> query) {
    return runTask(getJson(path, std::move(query)));
}

ApiResponse<Json> LoopbackTestClient::postForm(const QString& path, QList<QPair<QString, QVariant>> fields) {
    return runTask(postFormJson(path, std::move(fields)));
}

Json LoopbackTestClient::Raw::json() const {
    // Parsing runs with exceptions off, so a body that is not JSON, such as a picture, gives a
    // null Json instead of throwing.
    const Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

LoopbackTestClient::Raw LoopbackTestClient::raw(const QByteArray& method, const std::string& target,
                                                const std::string& body, const std::string& token,
                                                std::optional<std::string> signature) {
    const std::string address = _server.rootUrl() + target;
    QNetworkRequest request{QUrl(QString::fromStdString(address))};
    // The default signature is computed from the full address, query included, and the body. A
    // given one is sent as it is.
    request.setRawHeader("sign",
                         QByteArray::fromStdString(signature.value_or(qbtest::TestServer::signatureOf(address, body))));
    if (!token.empty()) {
        request.setRawHeader("token", QByteArray::fromStdString(token));
    }
    if (!body.empty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json;charset=utf-8");
    }
    QNetworkReply* reply = _manager.sendCustomRequest(request, method, QByteArray::fromStdString(body));
    bool done = false;
    QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
    testing_support::spinUntil(done, 5000);
    // Read before the abort below, so after a timeout Raw holds what had arrived by then, with
    // status 0 if no response header came.
    Raw out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error()};
    if (!done) {
        // Aborting emits finished, whose handler writes to `done` by reference, so it has to
        // happen before this function returns.
        reply->abort();
    }
    reply->deleteLater();
    return out;
}

// ---- EventStreamReader ----

Json EventStreamReader::Event::json() const {
    const Json parsed = Json::parse(data, nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

EventStreamReader::EventStreamReader(const qbtest::LoopbackServer& server, const std::string& token) {
    QNetworkRequest request{QUrl(QString::fromStdString(server.rootUrl() + qbtest::LoopbackServer::kEventStreamPath))};
    request.setRawHeader("token", QByteArray::fromStdString(token));
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain; charset=utf-8");
    // Zero switches the transfer timeout off; a stream may be silent for long. It is set before
    // the post, since it applies to requests sent afterwards.
    _manager.setTransferTimeout(0);
    _reply = _manager.post(request, QByteArray(R"({"familyList":[]})"));
    QObject::connect(_reply, &QNetworkReply::readyRead, &_receiver, [this] { consume(); });
    QObject::connect(_reply, &QNetworkReply::finished, &_receiver, [this] {
        // Takes in the last bytes before the flag is set, so a test that sees ended() also sees
        // every completed event.
        consume();
        _ended = true;
    });
}

EventStreamReader::~EventStreamReader() {
    close();
}

// The handlers are disconnected before the abort, which would otherwise run them through finished;
// that is why _ended is set by hand. A second call does nothing, and status() answers 0 from here
// on.
void EventStreamReader::close() {
    if (_reply != nullptr) {
        QNetworkReply* reply = _reply;
        _reply = nullptr;
        QObject::disconnect(reply, nullptr, &_receiver, nullptr);
        reply->abort();
        reply->deleteLater();
        _ended = true;
    }
}

int EventStreamReader::status() const {
    return _reply != nullptr ? _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void EventStreamReader::consume() {
    if (_reply == nullptr) {
        return;
    }
    _buffer += _reply->readAll();
    // Only complete lines are taken out; the rest waits in _buffer for more bytes. "data: a"
    // followed later by "bc\n" is read as one line with the value "abc".
    for (qsizetype end = _buffer.indexOf('\n'); end >= 0; end = _buffer.indexOf('\n')) {
        std::string line = _buffer.left(end).toStdString();
        _buffer.remove(0, end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            _events.push_back(_current);
            _current = Event();
        } else if (line.front() == ':') {
            continue;
        } else if (line.rfind("event:", 0) == 0) {
            // At most one blank after the colon is dropped: "event: x" is cut at 7 and "event:x"
            // at 6, both giving "x".
            _current.name = line.substr(line.size() > 6 && line[6] == ' ' ? 7 : 6);
        } else if (line.rfind("data:", 0) == 0) {
            if (!_current.data.empty()) {
                _current.data += "\n";
            }
            _current.data += line.substr(line.size() > 5 && line[5] == ' ' ? 6 : 5);
        }
    }
}

bool EventStreamReader::waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Asked once more, so a condition met in the very last round still counts.
    return done();
}

bool EventStreamReader::waitForEvent(const std::string& name, int timeoutMs) {
    // Looks at all events since the stream began, so one that came earlier satisfies it at once.
    // To wait for a second event of the same name, use waitFor with a count of named().
    return waitFor([&] { return !named(name).empty(); }, timeoutMs);
}

std::vector<EventStreamReader::Event> EventStreamReader::named(const std::string& name) const {
    std::vector<Event> out;
    for (const auto& e : _events) {
        if (e.name == name) {
            out.push_back(e);
        }
    }
    return out;
}
