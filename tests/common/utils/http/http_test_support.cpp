/*
 * Support code for HTTP tests: it registers a serializer, reserves a loopback port that refuses
 * connections, and runs a small HTTP server on Qt sockets. The server gathers each connection's
 * bytes until a whole request is there, records it, then hangs up, sends the preset answer or
 * stays silent. Its work happens in signal handlers, so a test must let the event loop run.
 */
#include "tests/common/utils/http/http_test_support.h"

#include "common/utils/http/serializer_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

QB_RECORD_IMPL(ProbeItem, PROBE_ITEM_FIELDS)

void installProbeSerializers() {
    if (SerializerUtil::instance() != nullptr) {
        return;
    }
    auto registry = std::make_shared<SerializerRegistry>();
    registry->addRecord<ProbeItem>();
    registry->addListFactory<ProbeItem>();
    SerializerUtil::install(std::make_shared<SerializerUtil>(registry, QList<std::type_index>{typeid(ProbeItem)}));
}

ClosedPort::ClosedPort() : _socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address still has port 0 here, so bind lets the kernel pick a free one and getsockname
    // reads back which.
    if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no loopback port to hold closed");
    }
    _port = ntohs(address.sin_port);
}

ClosedPort::~ClosedPort() {
    if (_socket >= 0) {
        ::close(_socket);
    }
}

RawHttpServer::RawHttpServer() {
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            _sockets.append(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                _pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

RawHttpServer::~RawHttpServer() {
    // The sockets are children of _server, which outlives _pending during member destruction;
    // aborting them now lets their disconnected handlers run while _pending still exists.
    dropConnections();
    _server.close();
}

void RawHttpServer::dropConnections() {
    for (const QPointer<QTcpSocket>& socket : _sockets) {
        // Null once a socket that disconnected earlier has been deleted.
        if (socket) {
            socket->abort();
        }
    }
    _sockets.clear();
    _pending.clear();
}

void RawHttpServer::_read(QTcpSocket* socket) {
    QByteArray& data = _pending[socket];
    data += socket->readAll();
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    Request request;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // With headerEnd 50 and a content-length of 5, the request is complete at 59 bytes; until then
    // the next readyRead continues it.
    if (data.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = data.mid(headerEnd + 4, length);
    // This ends the life of data, a reference into the hash, so the body is copied out first.
    _pending.remove(socket);
    requests.append(request);
    if (_hangUp) {
        socket->disconnectFromHost();
    } else if (!_response.isEmpty()) {
        socket->write(_response);
        socket->disconnectFromHost();
    }
}
