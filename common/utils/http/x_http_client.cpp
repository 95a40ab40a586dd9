#include "common/utils/http/x_http_client.h"

#include "common/utils/config/package_info_util.h"
#include "common/utils/http/error_interceptor.h"
#include "common/utils/http/persistent_cookie_jar.h"
#include "common/utils/http/loading_interceptor.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/pending_wait.h"
#include "common/utils/runtime/service_registry.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

// The body of a request, sent by Qt's HTTP layer at most once. That layer quietly sends a request
// again, at once, when the connection closes before any answer arrives, rewinding the body to do so:
// a POST that reached the server would create its ledger or charge twice, and a GET would go twice
// without the pause the client's own retry makes. This body refuses to rewind once reading has begun,
// so Qt fails the reply (ContentReSendError) instead and the retry step decides. Every request has
// one, an empty one when it has no body (it goes out as "Content-Length: 0"), except a request marked
// resend-safe (`resendSafeAttribute`): the server takes it twice as once, so Qt may send it again.
class SendOnceBody : public QIODevice {
public:
    // An empty body is never read: Qt rewinds it only to send the request again.
    explicit SendOnceBody(QIODevice* body) : _body(body), _started(body->size() == 0) {
        setObjectName(objectNameOfBody());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    static QString objectNameOfBody() { return QStringLiteral("XHttpSendOnceBody"); }
    // The body of a reply made by the client, if it has one.
    static const SendOnceBody* of(const QNetworkReply* reply) {
        return static_cast<const SendOnceBody*>(
            reply->findChild<QIODevice*>(objectNameOfBody(), Qt::FindDirectChildrenOnly));
    }

    // Whether Qt's HTTP layer has taken bytes of the body. It asks for them on the UI thread, once its
    // connection is up and the request's head went out, so from then on the request may reach the
    // server whatever the UI thread has heard of it yet.
    bool handedOver() const { return _handedOver; }

    bool isSequential() const override { return _body->isSequential(); }
    qint64 size() const override { return _body->size(); }
    qint64 bytesAvailable() const override { return _body->bytesAvailable(); }
    bool atEnd() const override { return _body->atEnd(); }
    bool seek(qint64 pos) override {
        if (_started || !_body->seek(pos)) {
            return false;
        }
        return QIODevice::seek(pos);
    }
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 read = _body->read(data, maxSize);
        if (read > 0) {
            _started = true;
            _handedOver = true;
        }
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* _body;
    bool _started = false;
    bool _handedOver = false;
};

// The time limits of one reply, on the application clock: connecting (until the request went out)
// and receiving (from the request going out until the answer is complete, restarted by every piece of
// it), neither past the call's answer time. Aborts the reply when one runs out and remembers which; a
// connect cut short by the answer time counts as receiving. Also counts how often the request went out
// (Qt's HTTP layer may resend it on its own).
//
// Every reply has one of them running from the moment it is made until it ends, whatever Qt's
// connection pool does with it: a request with a body counts its connect limit from then (a request
// queued behind another's connection attempt is told of no attempt of its own), and a request whose
// body has started going out counts its receive limit. Only a stream (no receive limit) whose request
// went out may wait for ever.
//
// Qt says nothing when a request with an empty body (a GET's) has gone out. For those, receiving is
// counted from the start, and connecting ends with the secure handshake (https), right before the
// request goes, or (plain http) when the connection that the client asked for ahead of the request
// (`connection`, see XHttpClient::open) is up: the request goes out on that one.
class ReplyDeadlines : public QObject {
public:
    enum class Expired { none, connect, receive };

    ReplyDeadlines(QNetworkReply* reply, std::function<void()> connectStalled, int receiveTimeoutMs, qint64 answerByMs,
                   bool emptyBody, QNetworkReply* connection)
        : QObject(reply),
          _reply(reply),
          _connect(Clock::instance().createTimer(this)),
          _receive(Clock::instance().createTimer(this)),
          _receiveTimeoutMs(receiveTimeoutMs),
          _answerByMs(answerByMs),
          _connection(connection) {
        setObjectName(objectNameOfDeadlines());
        _connect->setSingleShot(true);
        _receive->setSingleShot(true);
        const auto startConnect = [this] { this->startConnect(); };
        const bool secure = reply->url().scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
        if (emptyBody && !secure) {
            if (connection != nullptr) {
                connect(connection, &QNetworkReply::socketStartedConnecting, this, startConnect);
                // Connected (or failed to connect, which the request then reports itself).
                connect(connection, &QNetworkReply::finished, this, [this] {
                    _connect->stop();
                    _onConnection = _connection->error() == QNetworkReply::NoError;
                    _connection->deleteLater();
                });
            }
        } else {
            connect(reply, &QNetworkReply::socketStartedConnecting, this, startConnect);
        }
        if (!emptyBody) {
            startConnect();
        }
        if (emptyBody) {
#if QT_CONFIG(ssl)
            connect(reply, &QNetworkReply::encrypted, this, [this] {
                _connect->stop();
                _onConnection = true;
            });
#endif
            restartReceive();
        }
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0) {
                // On its way: a body that stops going out (the link gone mid-upload) runs out as an
                // answer that never came.
                _connect->stop();
                _onConnection = true;
                restartReceive();
            }
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            ++_sends;
            _connect->stop();
            _onConnection = true;
            restartReceive();
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this] {
            if (_receive->isActive()) {
                restartReceive();
            }
        });
        connect(_connect, &ClockTimer::timeout, this, [this, reply, stalled = std::move(connectStalled)] {
            // Connecting and sending happen on Qt's HTTP thread, and the UI thread hears of the sending
            // (uploadProgress, requestSent) only through its queue. A body already handed over means
            // the connection was up and the request is on its way, possibly complete at the server:
            // failing it as "not sent" would send a POST twice. It waits for its answer instead.
            if (const SendOnceBody* body = SendOnceBody::of(reply); body != nullptr && body->handedOver()) {
                restartReceive();
                return;
            }
            if (!_connectCutShort && waitsForAFreeConnection()) {
                return;
            }
            _expired = _connectCutShort ? Expired::receive : Expired::connect;
            stopConnecting();
            reply->abort();
            if (_waitingForConnection) {
                // No attempt of its own stalled: the pool is sound.
                return;
            }
            // The half-open connection would otherwise be handed to the retry, which then never connects.
            if (stalled) {
                stalled();
            }
        });
        connect(_receive, &ClockTimer::timeout, this, [this, reply] {
            _expired = Expired::receive;
            reply->abort();
        });
    }

    ~ReplyDeadlines() override { stopConnecting(); }

    static QString objectNameOfDeadlines() { return QStringLiteral("XHttpReplyDeadlines"); }
    // The deadlines of a reply made by the client (it carries them as a child).
    static ReplyDeadlines* of(QNetworkReply* reply) {
        return static_cast<ReplyDeadlines*>(reply->findChild<QObject*>(objectNameOfDeadlines(), Qt::FindDirectChildrenOnly));
    }

    Expired expired() const { return _expired; }
    // Whether the request has a connection of its own: it went out on it, or the connection made
    // for it is up.
    bool onConnection() const {
        const SendOnceBody* body = SendOnceBody::of(_reply);
        return _onConnection || (body != nullptr && body->handedOver());
    }
    int receiveTimeoutMs() const { return _receiveTimeoutMs; }
    int sends() const { return _sends; }
    void stop() {
        _connect->stop();
        _receive->stop();
    }

private:
    void startConnect() {
        if (_connect->isActive()) {
            return;
        }
        const qint64 allowed = untilAnswerTime(XHttpClient::connectTimeoutMs);
        _connectCutShort = allowed < XHttpClient::connectTimeoutMs;
        _connect->start(int(allowed));
    }

    // Qt's pool holds a request back while every connection it keeps to the server carries another
    // request: that is waiting for a free connection, not connecting. Such a request gets its connect
    // time anew once one of them ends, and meanwhile waits no longer than its answer time.
    bool waitsForAFreeConnection() {
        QObject* pool = _reply->parent();
        if (pool == nullptr) {
            return false;
        }
        QList<QNetworkReply*> busy;
        for (QNetworkReply* other : pool->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
            const ReplyDeadlines* deadlines = other == _reply ? nullptr : ReplyDeadlines::of(other);
            if (deadlines != nullptr && !other->isFinished() && sameServer(other->url(), _reply->url()) &&
                deadlines->onConnection()) {
                busy << other;
            }
        }
        if (busy.size() < XHttpClient::connectionsPerServer) {
            return false;
        }
        unwatchFreed();
        const auto freed = [this] {
            unwatchFreed();
            _waitingForConnection = false;
            if (!onConnection()) {
                _connect->stop();
                startConnect();
            }
        };
        for (QNetworkReply* other : busy) {
            _freedWatch << connect(other, &QNetworkReply::finished, this, freed);
            _freedWatch << connect(other, &QObject::destroyed, this, freed);
        }
        _waitingForConnection = true;
        if (_answerByMs > 0) {
            _connectCutShort = true;
            _connect->start(int(std::max(_answerByMs - Clock::instance().elapsedMs(), qint64(0))));
        } else {
            // No answer time (a stream): looked at again after another connect time.
            _connect->start(XHttpClient::connectTimeoutMs);
        }
        return true;
    }

    void unwatchFreed() {
        for (const QMetaObject::Connection& watch : std::exchange(_freedWatch, {})) {
            disconnect(watch);
        }
    }

    static bool sameServer(const QUrl& a, const QUrl& b) {
        const auto defaultPort = [](const QUrl& url) {
            return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
        };
        return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
               a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
               a.port(defaultPort(a)) == b.port(defaultPort(b));
    }

    void stopConnecting() {
        if (_connection != nullptr && !_connection->isFinished()) {
            _connection->disconnect(this);
            _connection->abort();
            _connection->deleteLater();
        }
    }
    void restartReceive() {
        if (_receiveTimeoutMs > 0) {
            _receive->start(int(untilAnswerTime(_receiveTimeoutMs)));
        }
    }
    // `limitMs`, or less when the call's answer time comes sooner.
    qint64 untilAnswerTime(qint64 limitMs) const {
        if (_answerByMs <= 0) {
            return limitMs;
        }
        return std::clamp(_answerByMs - Clock::instance().elapsedMs(), qint64(0), limitMs);
    }

    QNetworkReply* _reply;
    ClockTimer* _connect;
    ClockTimer* _receive;
    int _receiveTimeoutMs;
    qint64 _answerByMs;
    QPointer<QNetworkReply> _connection;
    bool _connectCutShort = false;
    bool _onConnection = false;
    bool _waitingForConnection = false;
    QList<QMetaObject::Connection> _freedWatch;
    int _sends = 0;
    Expired _expired = Expired::none;
};

class SendOnceAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // Asks for a connection to the plain-http server of `url` ahead of a request, which then goes out
    // on it; the reply of that connection finishes once it is up (or has failed). Owned by the caller.
    QNetworkReply* connectAhead(const QUrl& url) {
        _connecting = nullptr;
        _capturing = true;
        connectToHost(url.host(), quint16(url.port(80)));
        _capturing = false;
        return std::exchange(_connecting, nullptr);
    }

    // Marks a request whose body Qt's HTTP layer may send again (XHttpRequest::resendSafe).
    static constexpr QNetworkRequest::Attribute resendSafeAttribute = QNetworkRequest::User;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override {
        if (outgoingData != nullptr && request.attribute(resendSafeAttribute).toBool()) {
            return QNetworkAccessManager::createRequest(op, request, outgoingData);
        }
        if (outgoingData == nullptr && op != CustomOperation) {
            QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
            if (_capturing) {
                _connecting = reply;
            }
            return reply;
        }
        // The client's own requests all go by their method's name.
        QBuffer* none = nullptr;
        if (outgoingData == nullptr) {
            none = new QBuffer;
            none->open(QIODevice::ReadOnly);
            outgoingData = none;
        }
        auto* body = new SendOnceBody(outgoingData);
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, body);
        body->setParent(reply);
        if (none != nullptr) {
            none->setParent(body);
        }
        return reply;
    }

private:
    bool _capturing = false;
    QNetworkReply* _connecting = nullptr;
};

bool isNetworkLayerError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

bool headArrived(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// How a reply whose head arrived, or which ended, failed; none for a 2xx answer.
std::optional<HttpFailure> replyFailure(QNetworkReply* reply, const QString& host) {
    ReplyDeadlines* deadlines = ReplyDeadlines::of(reply);
    if (deadlines != nullptr) {
        switch (deadlines->expired()) {
        case ReplyDeadlines::Expired::connect:
            return HttpFailure::connectTimedOut(XHttpClient::connectTimeoutMs);
        case ReplyDeadlines::Expired::receive:
            return HttpFailure::receiveTimedOut(deadlines->receiveTimeoutMs());
        case ReplyDeadlines::Expired::none:
            break;
        }
    }
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<HttpFailure> failure;
    if (isNetworkLayerError(error) || !status.isValid()) {
        failure = HttpFailure::fromNetworkError(error, reply->errorString(), host);
    } else if (const int statusCode = status.toInt(); statusCode < 200 || statusCode > 299) {
        failure = HttpFailure::badStatus(statusCode,
                                         reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    if (failure && deadlines != nullptr && deadlines->sends() > 1) {
        failure->resentByNetworkLayer = true;
    }
    return failure;
}

// Waits until `reply` has finished (or has its head, when that is enough) or is gone; what happened
// is read from the reply afterwards. A wait still open when the application quits ends with
// LifetimeEnded.
QCoro::Task<void> replyMoved(QNetworkReply* reply, bool headIsEnough) {
    const std::shared_ptr<PendingWait> moved = PendingWait::make();
    QObject watcher;
    const auto wake = [moved] { moved->wake(); };
    if (headIsEnough) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &watcher, wake);
    }
    QObject::connect(reply, &QNetworkReply::finished, &watcher, wake);
    QObject::connect(reply, &QObject::destroyed, &watcher, wake);
    co_await *moved;
}

}  // namespace

namespace {

QNetworkAccessManager* makeManager() {
    // Parented to the application so that it goes with it when the registry outlives the event loop.
    auto* manager = new SendOnceAccessManager(QCoreApplication::instance());
    manager->setAutoDeleteReplies(false);
    manager->setTransferTimeout(0);
    // A redirect would carry token, uid and sign to wherever the answer points.
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The application quits: every request still open (an event stream, a call nobody waits for any
    // more) stops, so that the manager never goes with a request still under way. The manager goes
    // too, while the application still stands: left to go with the application's children, its
    // network thread ended after the application, and the thread's part of an aborted request (its
    // address, headers and proxies) was never freed.
    PendingWait::atEndAll(manager, [manager] {
        XHttpClient::abortReplies(manager);
        manager->deleteLater();
    });
    return manager;
}

}  // namespace

XHttpClient::XHttpClient()
    : _manager(makeManager()),
      _operatingSystem(PlatformUtil::operatingSystem()),
      _operatingSystemVersion(PlatformUtil::operatingSystemVersion()) {
    addInterceptor(std::make_unique<RequestInterceptor>());
    addInterceptor(std::make_unique<ResponseInterceptor>());
    addInterceptor(std::make_unique<ErrorInterceptor>());
    addInterceptor(std::make_unique<LoadingInterceptor>());
}

XHttpClient::~XHttpClient() {
    for (const QPointer<QNetworkAccessManager>& retired : _retired) {
        delete retired.data();
    }
    delete _manager.data();
    delete _cookieJar.data();
}

void XHttpClient::abortReplies(QNetworkAccessManager* manager) {
    if (manager == nullptr) {
        return;
    }
    for (QNetworkReply* reply : manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        if (!reply->isFinished()) {
            reply->abort();
        }
    }
}

void XHttpClient::abortAll() {
    for (const QPointer<QNetworkAccessManager>& retired : _retired) {
        abortReplies(retired.data());
    }
    abortReplies(_manager.data());
}

// Qt's pool hands a queued request to a connection still being attempted, and its only way to drop
// such an attempt (clearConnectionCache) stops the pool's thread under every request still in it:
// those never end. The stalled pool keeps its requests, which end by their own limits, and goes
// once the last of them has; every new request gets a pool of its own.
void XHttpClient::_renewPool(QNetworkAccessManager* stalled) {
    // A request left in a pool already retired runs out in turn: the pool that took over stays.
    if (stalled == nullptr || stalled != _manager.data()) {
        return;
    }
    _manager = nullptr;
    _liveManager();
    _retired.removeAll(nullptr);
    _retired.append(stalled);
    const auto reapWhenIdle = [stalled = QPointer<QNetworkAccessManager>(stalled)] {
        if (stalled && stalled->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly).isEmpty()) {
            stalled->deleteLater();
        }
    };
    for (QNetworkReply* reply : stalled->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        // Still among the pool's children while it goes: looked at once it has gone.
        QObject::connect(reply, &QObject::destroyed, stalled, [stalled, reapWhenIdle] {
            QMetaObject::invokeMethod(stalled, reapWhenIdle, Qt::QueuedConnection);
        });
    }
    reapWhenIdle();
}

std::shared_ptr<XHttpClient> XHttpClient::current() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (auto client = registry.findShared<XHttpClient>()) {
        return client;
    }
    return registry.put<XHttpClient>(std::make_shared<XHttpClient>());
}

QNetworkAccessManager* XHttpClient::_liveManager() {
    if (!_manager) {
        // Gone with the quit: a request made after it goes out on a manager of its own.
        _manager = makeManager();
        if (_cookieJar) {
            _manager->setCookieJar(_cookieJar);
            // Shared by the pools: owned by the client.
            _cookieJar->setParent(nullptr);
        }
    }
    return _manager;
}

void XHttpClient::init(const QString& cookieFolder) {
    startGuarded(_loadAppVersion(), QStringLiteral("XHttp.init"));
    QNetworkCookieJar* earlier = _cookieJar.data();
    _cookieJar = new PersistentCookieJar(cookieFolder);
    for (const QPointer<QNetworkAccessManager>& retired : _retired) {
        if (retired) {
            retired->setCookieJar(_cookieJar);
        }
    }
    _liveManager()->setCookieJar(_cookieJar);
    // Shared by the pools: owned by the client.
    _cookieJar->setParent(nullptr);
    delete earlier;
}

void XHttpClient::addInterceptor(std::unique_ptr<XHttpInterceptor> interceptor) {
    _interceptors.push_back(std::move(interceptor));
}

QCoro::Task<void> XHttpClient::_loadAppVersion() {
    const PackageInfo info = co_await _life.guard(PackageInfoUtil::getPackageInfo());
    _appVersion = info.version;
}

QNetworkReply* XHttpClient::open(const XHttpRequest& request) {
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) {
        networkRequest.setRawHeader(name, value);
    }
    if (request.resendSafe) {
        networkRequest.setAttribute(SendOnceAccessManager::resendSafeAttribute, true);
    }
    QNetworkAccessManager* manager = _liveManager();
    const bool emptyBody = !request.form && request.body.isEmpty();
    // Qt reports neither the connection nor the sending of a plain-http request without a body: the
    // connection is asked for first, so that its end bounds the connect time.
    QNetworkReply* connection = nullptr;
    if (emptyBody && request.url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0) {
        connection = static_cast<SendOnceAccessManager*>(manager)->connectAhead(request.url);
    }
    QNetworkReply* reply = nullptr;
    if (request.form) {
        QHttpMultiPart* multiPart = request.form->toMultiPart(nullptr);
        reply = manager->sendCustomRequest(networkRequest, request.method, multiPart);
        multiPart->setParent(reply);
    } else if (request.body.isEmpty()) {
        reply = manager->sendCustomRequest(networkRequest, request.method);
    } else {
        reply = manager->sendCustomRequest(networkRequest, request.method, request.body);
    }
    const auto renewPool = [this, life = _life.token(), pool = QPointer<QNetworkAccessManager>(manager)] {
        if (life.alive()) {
            _renewPool(pool.data());
        }
    };
    new ReplyDeadlines(reply, renewPool, request.receiveTimeoutMs, request.answerByMs, emptyBody, connection);
    return reply;
}

QCoro::Task<std::optional<HttpFailure>> XHttpClient::awaitHead(QNetworkReply* reply, QString host) {
    QPointer<QNetworkReply> guard(reply);
    if (reply != nullptr && !reply->isFinished() && !headArrived(reply)) {
        co_await replyMoved(reply, true);
    }
    if (!guard) {
        co_return HttpFailure::fromNetworkError(QNetworkReply::OperationCanceledError, {}, host);
    }
    co_return replyFailure(reply, host);
}

QCoro::Task<std::variant<XHttpResponse, HttpFailure>> XHttpClient::send(const XHttpRequest& request) {
    QNetworkReply* reply = open(request);
    QPointer<QNetworkReply> guard(reply);

    if (!reply->isFinished()) {
        co_await replyMoved(reply, false);
    }
    if (!guard) {
        co_return HttpFailure::fromNetworkError(QNetworkReply::OperationCanceledError, {}, request.url.host());
    }
    ReplyDeadlines::of(reply)->stop();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });

    if (std::optional<HttpFailure> failure = replyFailure(reply, request.url.host())) {
        co_return std::move(*failure);
    }
    const int statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    co_return XHttpResponse{statusCode, statusText, reply->readAll()};
}
