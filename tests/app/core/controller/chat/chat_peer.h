#pragma once

// A second client in a second process of the same test program: the service registry and the
// storage are a process's own, so two signed-in users of one loopback server each run in their own.
// The test starts the peer (its program filtered to the peer's test), sends it commands on its
// standard input, one line each, and reads its answers, one JSON line each.

#include "tests/app/core/controller/chat/chat_world.h"

#include "app/core/controller/chat_stream_link.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/utils/sse_client/sse_client.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <poll.h>
#include <unistd.h>

#include <iostream>

namespace chat_test {

inline constexpr int kPeerCapMs = 30000;
inline const QString kPeerLine = QStringLiteral("PEER ");

inline bool streamConnected(const SSEConnectionController& sse) {
    return sse.sseStatus() == SSEConnectionStatus::connected;
}

// The client's chat controller on an event stream of its own (a supervisor and a transport).
struct StreamWiring {
    std::shared_ptr<HttpSSETransport> transport = std::make_shared<HttpSSETransport>();
    ScopedService<SSETransport> transportScope{transport};
    std::shared_ptr<SSEConnectionController> sse =
        std::make_shared<SSEConnectionController>(SSEConnectionInputs::fromProfile());

    explicit StreamWiring(ChatClient& client) { client.neighbours->stream = std::make_shared<ChatStreamLink>(sse); }
    ~StreamWiring() { transport->unsubscribe(); }
    // Loads the client's data and waits for its stream; whether it connected.
    bool start(ChatClient& client) {
        return runTask(client.chat->sync().init()) && waitUntil([this] { return streamConnected(*sse); }, kPeerCapMs);
    }
};

// ---- the peer's side

// Says one answer to the test.
inline void peerSay(const Json& line) {
    std::cout << kPeerLine.toStdString() << line.dump() << std::endl;
}

// The next command on standard input; empty while none is complete, "quit" when the input ended.
inline std::string peerNextCommand(std::string& buffer) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) > 0) {
        char bytes[256];
        const ssize_t read = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (read <= 0) {
            return "quit";
        }
        buffer.append(bytes, static_cast<std::size_t>(read));
    }
    const auto end = buffer.find('\n');
    if (end == std::string::npos) {
        return {};
    }
    std::string command = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    return command;
}

// Runs the event loop and hands each command to `answer`, whose answer is said, until "quit" (or
// five minutes).
inline void peerServe(const std::function<Json(const std::string& command)>& answer) {
    std::string buffer;
    QElapsedTimer alive;
    alive.start();
    while (alive.elapsed() < 5 * 60 * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const std::string command = peerNextCommand(buffer);
        if (command == "quit") {
            break;
        }
        if (!command.empty()) {
            peerSay(answer(command));
        }
    }
}

// ---- the test's side

class Peer {
public:
    // Starts this program as the peer: the test `filter` with `config` in the environment variable
    // `variable`.
    Peer(const char* variable, const Json& config, const QString& filter) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(variable), q(config.dump()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        // Read as it comes: a peer that writes more than a pipe holds would stop at its next write.
        QObject::connect(&_process, &QProcess::readyReadStandardError, [this] {
            _errors = (_errors + QString::fromUtf8(_process.readAllStandardError())).right(4000);
        });
        _process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    }
    ~Peer() { quit(); }
    void quit() {
        if (_process.state() != QProcess::NotRunning) {
            _process.write("quit\n");
            if (!waitUntil([this] { return _process.state() == QProcess::NotRunning; }, kPeerCapMs)) {
                _process.kill();
                _process.waitForFinished(5000);
            }
        }
    }

    // The next line the peer says after the command (none within the cap).
    std::optional<Json> ask(const std::string& command) {
        _process.write(command.c_str());
        _process.write("\n");
        return next();
    }
    std::optional<Json> next() {
        std::optional<Json> line;
        waitUntil(
            [&] {
                while (_process.canReadLine()) {
                    const QString text = QString::fromUtf8(_process.readLine()).trimmed();
                    if (text.startsWith(kPeerLine)) {
                        line = Json::parse(text.mid(kPeerLine.size()).toStdString(), nullptr, false);
                        return true;
                    }
                }
                return _process.state() == QProcess::NotRunning;
            },
            kPeerCapMs);
        return line;
    }
    // Asks for the peer's state until `done` holds for it, at most the cap of real time.
    std::optional<Json> stateWhen(const std::function<bool(const Json&)>& done) {
        QElapsedTimer timer;
        timer.start();
        std::optional<Json> state;
        while (timer.elapsed() < kPeerCapMs) {
            state = ask("state");
            if (!state || done(*state)) {
                return state;
            }
            spinMs(20);
        }
        return state;
    }
    QString errors() {
        _errors = (_errors + QString::fromUtf8(_process.readAllStandardError())).right(4000);
        return _errors.right(2000);
    }

private:
    QProcess _process;
    QString _errors;
};

}  // namespace chat_test
