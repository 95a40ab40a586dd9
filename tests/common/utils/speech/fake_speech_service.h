#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

// The speech service's real-time recognition socket, on 127.0.0.1 and a free port: it records every
// frame a client sends (the start frame, the audio, the finish frame) and, once the finish frame has
// come, sends its scripted answers and closes, unless told to stay silent and open. Header only, so
// the tests of the speech callers can use it too.
class FakeSpeechService : public QObject {
public:
    struct Frame {
        bool binary = false;
        QByteArray data;  // the audio of a binary frame
        QString text;     // the text of a text frame
    };

    FakeSpeechService()
        : _server(std::make_unique<QWebSocketServer>(QStringLiteral("fake speech"), QWebSocketServer::NonSecureMode)) {
        if (!_server->listen(QHostAddress::LocalHost, 0)) {
            throw std::runtime_error("fake speech service cannot listen");
        }
        connect(_server.get(), &QWebSocketServer::newConnection, this, &FakeSpeechService::_accept);
    }

    ~FakeSpeechService() override {
        for (const auto& socket : _sockets) {
            if (socket) {
                socket->abort();
                delete socket.data();
            }
        }
        _server->close();
    }

    // The root to give the client: ws://127.0.0.1:<port>.
    QString address() const { return QStringLiteral("ws://127.0.0.1:%1").arg(_server->serverPort()); }

    // Sent in order after the finish frame.
    QStringList answers;
    // Close after the answers; false keeps the socket open and silent.
    bool closeAfterAnswers = true;

    // What arrived, over every connection.
    std::vector<Frame> frames;
    // The address each client asked for (path and query).
    std::vector<QUrl> requests;
    int connections() const { return static_cast<int>(requests.size()); }
    // Clients still connected.
    int openConnections() const {
        return static_cast<int>(std::count_if(_sockets.begin(), _sockets.end(), [](const auto& s) {
            return s && s->state() == QAbstractSocket::ConnectedState;
        }));
    }

    // The answers as the service words them.
    static QString midText(const QString& result) {
        return QString::fromStdString(nlohmann::ordered_json{{"err_no", 0}, {"err_msg", "success."}, {"log_id", 1},
                                                             {"sn", "s"}, {"type", "MID_TEXT"},
                                                             {"result", result.toStdString()}, {"start_time", 0},
                                                             {"end_time", 10}}
                                          .dump());
    }
    static QString finText(const QString& result) {
        return QString::fromStdString(nlohmann::ordered_json{{"err_no", 0}, {"err_msg", "success."},
                                                             {"type", "FIN_TEXT"}, {"result", result.toStdString()},
                                                             {"product_id", 15372}, {"product_line", "open"}}
                                          .dump());
    }

private:
    static bool isFinish(const QString& text) { return text.contains(QLatin1String("\"FINISH\"")); }

    void _accept() {
        while (QWebSocket* socket = _server->nextPendingConnection()) {
            _sockets.emplace_back(socket);
            requests.push_back(socket->requestUrl());
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, socket](const QString& text) { _onText(socket, text); });
            connect(socket, &QWebSocket::binaryMessageReceived, this,
                    [this](const QByteArray& data) { frames.push_back({true, data, {}}); });
        }
    }

    void _onText(QWebSocket* socket, const QString& text) {
        frames.push_back({false, {}, text});
        if (!isFinish(text)) {
            return;
        }
        for (const QString& answer : answers) {
            socket->sendTextMessage(answer);
        }
        if (closeAfterAnswers) {
            socket->close();
        }
    }

    std::unique_ptr<QWebSocketServer> _server;
    std::vector<QPointer<QWebSocket>> _sockets;
};
