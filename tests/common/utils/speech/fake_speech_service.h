#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

class QWebSocket;
class QWebSocketServer;

// The speech service's real-time recognition socket, on 127.0.0.1 and a free port: it records every
// frame a client sends (the start frame, the audio, the finish frame) and, once the finish frame has
// come, sends its scripted answers and closes, unless told to stay silent and open.
class FakeSpeechService : public QObject {
    Q_OBJECT
public:
    struct Frame {
        bool binary = false;
        QByteArray data;  // the audio of a binary frame
        QString text;     // the text of a text frame
    };

    FakeSpeechService();
    ~FakeSpeechService() override;

    // The root to give the client: ws://127.0.0.1:<port>.
    QString address() const;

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
    int openConnections() const;
    bool finished() const;

    // One of the answer forms.
    static QString midText(const QString& result);
    static QString finText(const QString& result);

private:
    void _accept();
    void _onText(QWebSocket* socket, const QString& text);

    std::unique_ptr<QWebSocketServer> _server;
    std::vector<QPointer<QWebSocket>> _sockets;
};
