/*
 * Acts as the server end of a speech recognition WebSocket inside the test process. A new
 * connection leads to _accept, which notes the requested URL and hooks up both kinds of message;
 * audio frames are just recorded, while text frames go through _onText, which plays the scripted
 * answers once the finish frame is seen. Frames of all connections share one list, in order of
 * arrival. Everything runs on Qt signals, so a test must let the event loop run.
 */
#include "tests/common/utils/speech/fake_speech_service.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

FakeSpeechService::FakeSpeechService()
    : _server(std::make_unique<QWebSocketServer>(QStringLiteral("fake speech"), QWebSocketServer::NonSecureMode)) {
    // Port 0 lets the system pick a free port, which address() reads back from the server.
    if (!_server->listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("fake speech service cannot listen");
    }
    connect(_server.get(), &QWebSocketServer::newConnection, this, &FakeSpeechService::_accept);
}

FakeSpeechService::~FakeSpeechService() {
    for (const auto& socket : _sockets) {
        // The QPointer is null if the socket was already deleted, which keeps this from deleting
        // it twice.
        if (socket) {
            socket->abort();
            delete socket.data();
        }
    }
    _server->close();
}

QString FakeSpeechService::address() const {
    return QStringLiteral("ws://127.0.0.1:%1").arg(_server->serverPort());
}

int FakeSpeechService::openConnections() const {
    return static_cast<int>(std::count_if(_sockets.begin(), _sockets.end(), [](const auto& s) {
        return s && s->state() == QAbstractSocket::ConnectedState;
    }));
}

bool FakeSpeechService::finished() const {
    return std::any_of(frames.begin(), frames.end(), [](const Frame& f) {
        // The quotes are part of the match, so FINISH inside a longer string does not count.
        return !f.binary && f.text.contains(QLatin1String("\"FINISH\""));
    });
}

QString FakeSpeechService::midText(const QString& result) {
    return QString::fromStdString(
        nlohmann::ordered_json{{"err_no", 0}, {"err_msg", "success."}, {"log_id", 1}, {"sn", "s"}, {"type", "MID_TEXT"},
                               {"result", result.toStdString()}, {"start_time", 0}, {"end_time", 10}}
            .dump());
}

QString FakeSpeechService::finText(const QString& result) {
    return QString::fromStdString(nlohmann::ordered_json{{"err_no", 0}, {"err_msg", "success."}, {"type", "FIN_TEXT"},
                                                         {"result", result.toStdString()}, {"product_id", 15372},
                                                         {"product_line", "open"}}
                                      .dump());
}

void FakeSpeechService::_accept() {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QWebSocket* socket = _server->nextPendingConnection()) {
        _sockets.emplace_back(socket);
        requests.push_back(socket->requestUrl());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString& text) { _onText(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray& data) { frames.push_back({true, data, {}}); });
    }
}

void FakeSpeechService::_onText(QWebSocket* socket, const QString& text) {
    frames.push_back({false, {}, text});
    if (!text.contains(QLatin1String("\"FINISH\""))) {
        return;
    }
    for (const QString& answer : answers) {
        // The answers go out before close(), which would stop further sending.
        socket->sendTextMessage(answer);
    }
    if (closeAfterAnswers) {
        socket->close();
    }
}
