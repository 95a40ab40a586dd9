#pragma once

#include "common/utils/http/x_http_interceptor.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;

// The HTTP client of the run: the network manager, the chain of interceptors and the values of the
// base headers. The ServiceRegistry holds it; XHttp's static calls use the registered one and make
// and register a default one on first use. Tests register a fresh one for a scope.
class XHttpClient {
public:
    // Time allowed until the request went out: from the request being made (from its first connection
    // attempt for a request without a body, whose sending Qt does not report).
    static constexpr int connectTimeoutMs = 5000;
    // Connections Qt's pool keeps to one server (HTTP/1); a further request waits for one of them.
    static constexpr int connectionsPerServer = 6;

    // A client with the chain request, response, error and reporting interceptor.
    XHttpClient();
    ~XHttpClient();
    XHttpClient(const XHttpClient&) = delete;
    XHttpClient& operator=(const XHttpClient&) = delete;

    // The registered client; a default one is made and registered when there is none.
    static std::shared_ptr<XHttpClient> current();

    // Starts reading the package version for the `appver` header and keeps cookies in the persistent
    // store of `cookieFolder`.
    void init(const QString& cookieFolder);

    // The manager that takes new requests. A connection attempt that runs out of time in this pool
    // leaves it to the requests already in it and puts a fresh one here. Every pool goes when the application
    // quits (PendingWait::endAll); none until a request is made after that.
    QNetworkAccessManager* manager() const { return _manager; }
    // Aborts every request still under way, in every pool of the client.
    void abortAll();
    static void abortReplies(QNetworkAccessManager* manager);
    const std::vector<std::unique_ptr<XHttpInterceptor>>& interceptors() const { return _interceptors; }
    void addInterceptor(std::unique_ptr<XHttpInterceptor> interceptor);

    // Base header values; the version stays empty until the package information has been read.
    const QString& appVersion() const { return _appVersion; }
    const QString& operatingSystem() const { return _operatingSystem; }
    const QString& operatingSystemVersion() const { return _operatingSystemVersion; }

    // One attempt: sends the request as it is, follows no redirect, and gives the answer of a 2xx
    // status or the transport failure. Never throws.
    QCoro::Task<std::variant<XHttpResponse, HttpFailure>> send(const XHttpRequest& request);

    // One attempt whose answer is read as it arrives (an event stream): sends the request as it is
    // and gives its reply at once, owned by the caller. The connect limit applies as for `send`, the
    // receive limit only when the request sets one. Nothing is logged.
    QNetworkReply* open(const XHttpRequest& request);
    // Completes once the head of `reply` (from `open`) has arrived or the reply ended: none for a 2xx
    // answer whose body goes on arriving, else how it failed (a transport failure, a limit run out, or
    // a status outside 2xx as a bad response with its status). Never throws.
    static QCoro::Task<std::optional<HttpFailure>> awaitHead(QNetworkReply* reply, QString host);

private:
    QCoro::Task<void> _loadAppVersion();
    // Retires `stalled` when it is the live pool; nothing when it was retired already.
    void _renewPool(QNetworkAccessManager* stalled);
    // The manager for a new request, made anew when the last one went with the quit.
    QNetworkAccessManager* _liveManager();

    QPointer<QNetworkAccessManager> _manager;
    // Pools left after a connection attempt ran out, each gone once its last request has.
    QList<QPointer<QNetworkAccessManager>> _retired;
    QPointer<QNetworkCookieJar> _cookieJar;
    std::vector<std::unique_ptr<XHttpInterceptor>> _interceptors;
    QString _appVersion;
    QString _operatingSystem;
    QString _operatingSystemVersion;
    Lifetime _life;
};
