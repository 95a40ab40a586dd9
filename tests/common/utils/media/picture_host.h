/*
 * Serves canned picture bodies over local HTTP so that download code can run without a network.
 * Each accepted socket passes its request to the answering method, which looks up the path, writes
 * one reply and closes the connection. The table is read when a request arrives, so entries may be
 * added after the server has started, and the event loop must be running for anything to be
 * answered.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

// A picture host on 127.0.0.1 for the download paths: answers GET requests from a table of paths
// (query ignored) on the test's own event loop, 404 for anything else.
class PictureHost : public QTcpServer {
public:
    PictureHost() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _answer(socket); });
                // Frees the socket once its connection ends; otherwise it would live as long as
                // the server that owns it.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Port 0 lets the system pick a free port, so root() gives a usable address only after this
    // has succeeded.
    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QString root() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    QMap<QByteArray, QByteArray> pictures;  // path -> body
    int requests = 0;

private:
    void _answer(QTcpSocket* socket) {
        const QByteArray head = socket->readAll();
        if (!head.contains("\r\n\r\n")) {
            return;
        }
        ++requests;
        // The second word of the request line is the target: GET /img/cover?sig=abc HTTP/1.1 gives
        // /img/cover once the query is cut.
        QByteArray path = head.split(' ').value(1);
        path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
        const bool found = pictures.contains(path);
        // An unknown path yields an empty body, so the 404 reply carries a length of 0.
        const QByteArray body = pictures.value(path);
        socket->write((found ? "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes have been written, so the reply is not cut short.
        socket->disconnectFromHost();
    }
};
