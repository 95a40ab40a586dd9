#pragma once

// Shared pieces of the HTTP tests: a small record to read payloads into, fakes for the seams of the
// client (connectivity, loading overlay, signed-in user, log lines), and a bare loopback HTTP server
// for answers the scripted test server does not give (redirects, silence).

#include "common/utils/data_model/record.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/logger/log.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#define PROBE_ITEM_FIELDS(F) \
    F(qint64, id, required)  \
    F(QString, name, optional)
QB_RECORD(ProbeItem, PROBE_ITEM_FIELDS)

// Installs the process's serializer holder (once) with ProbeItem registered.
void installProbeSerializers();

class FakeConnectivity : public NetworkConnectivity {
public:
    explicit FakeConnectivity(QList<ConnectivityKind> kinds) : kinds(std::move(kinds)) {}
    // A copy: co_return of a member would move it away.
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override { co_return QList<ConnectivityKind>(kinds); }
    QList<ConnectivityKind> kinds;
};

class CountingOverlay : public LoadingIndicator {
public:
    void showLoading() override { ++shown; }
    void hideLoading() override { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

class FakeProfile : public UserProfileBase {
public:
    FakeProfile(qint64 id, QString token, bool logined) : id(id), token(std::move(token)), logined(logined) {}
    qint64 getUserId() const override { return id; }
    QString getToken() const override { return token; }
    bool getIsLogined() const override { return logined; }
    qint64 id;
    QString token;
    bool logined;
};

// Keeps every log line while installed.
class RecordingLogger : public AbstractLogger {
public:
    void d(const QString& text) override { lines << QStringLiteral("d: ") + text; }
    void w(const QString& text) override { lines << QStringLiteral("w: ") + text; }
    void e(const QString& text) override { lines << QStringLiteral("e: ") + text; }
    int count(const QString& part) const {
        int n = 0;
        for (const QString& line : lines) {
            n += line.contains(part) ? 1 : 0;
        }
        return n;
    }
    QStringList lines;
};

// A port of 127.0.0.1 on which nothing listens, for as long as this lives: a socket is bound to it
// without listening and without address or port sharing, so a connection is refused and no other
// server (of this test program or another run beside it) can bind the port meanwhile.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;
    int port() const { return _port; }

private:
    int _socket = -1;
    int _port = 0;
};

// An HTTP server on 127.0.0.1 and a free port, run by the test's own event loop. It records each
// request and answers every one with the same raw bytes, or not at all while the answer is empty.
class RawHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    RawHttpServer();
    ~RawHttpServer();

    int port() const { return _server.serverPort(); }
    QString rootUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    // The bytes sent after each complete request, then the connection is closed; empty: never answer.
    void answerWith(QByteArray response) { _response = std::move(response); }
    // Closes the connection as soon as a request is complete, without a byte of answer.
    void hangUpOnRequest(bool on) { _hangUp = on; }
    // Closes every open connection without answering.
    void dropConnections();

    QList<Request> requests;

private:
    void _read(QTcpSocket* socket);

    QTcpServer _server;
    QByteArray _response;
    bool _hangUp = false;
    QHash<QTcpSocket*, QByteArray> _pending;
    QList<QPointer<QTcpSocket>> _sockets;
};
