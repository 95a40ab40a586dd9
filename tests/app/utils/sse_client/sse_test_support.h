#pragma once

// Collects what an event stream delivers, and a body the test server writes piece by piece.

#include "app/utils/sse_client/sse_stream.h"
#include "common/utils/logger/log.h"
#include "tests/support/log_scope.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/server/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QNetworkReply>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sse_test {

// Every event a stream delivers, in order.
struct EventLog {
    std::vector<SSEModel> events;
    // The errors of the stream, and everything in the order it came ("error" for an error).
    QStringList errors;
    QStringList sequence;

    void attach(const std::shared_ptr<SSEStream>& stream) {
        stream->listen(
            [this](const SSEModel& e) {
                events.push_back(e);
                sequence << e.event.value_or(QStringLiteral("<null>"));
            },
            [this](const QString& error) {
                errors << error;
                sequence << QStringLiteral("error");
            });
    }
    QStringList names() const {
        QStringList out;
        for (const SSEModel& e : events) {
            out << e.event.value_or(QStringLiteral("<null>"));
        }
        return out;
    }
};

// Runs the event loop until `done` holds, at most `ms` of real time; gives whether it holds.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Whether every HTTP reply of the process has come to rest: finished, or an event stream whose head
// has arrived. A test that moves the fake clock waits for this first: the clock then never runs out a
// connect or receive limit of a request the real sockets have not answered yet.
// The replies that are not at rest, by address (empty when the network is at rest). A reply busy
// for more than `stuckMs` of real time is left to its own deadline: it no longer holds the clock.
inline QStringList busyReplies(qint64 stuckMs = 3000) {
    static QHash<const QNetworkReply*, qint64> firstSeen;
    static QElapsedTimer since;
    if (!since.isValid()) {
        since.start();
    }
    QStringList busy;
    QSet<const QNetworkReply*> seen;
    for (const QNetworkReply* reply : QCoreApplication::instance()->findChildren<QNetworkReply*>()) {
        if (reply->isFinished()) {
            continue;
        }
        const bool headArrived = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (reply->url().path().endsWith(QStringLiteral("/sse/client/connect")) && headArrived) {
            continue;
        }
        seen.insert(reply);
        const qint64 first = firstSeen.contains(reply) ? firstSeen.value(reply) : since.elapsed();
        firstSeen.insert(reply, first);
        if (since.elapsed() - first > stuckMs) {
            continue;
        }
        busy << reply->url().toString();
    }
    for (auto it = firstSeen.begin(); it != firstSeen.end();) {
        it = seen.contains(it.key()) ? std::next(it) : firstSeen.erase(it);
    }
    return busy;
}

inline bool networkAtRest() {
    return busyReplies().isEmpty();
}

// Waits (at most a generous `ms` of real time) until the network is at rest; whether it is.
inline bool settleNetwork(int ms = 30000) {
    return waitFor(networkAtRest, ms);
}

// Runs the event loop for `ms` of real time (to see that something does not happen).
inline void settle(int ms = 100) {
    waitFor([] { return false; }, ms);
}

// A body written in the given pieces, then held open until the client goes away or it is closed.
class ScriptedBody : public qbtest::ReplyStream {
public:
    explicit ScriptedBody(std::vector<std::string> pieces, bool endAfter = false)
        : _pieces(pieces.begin(), pieces.end()), _endAfter(endAfter) {}

    std::optional<std::string> next(std::chrono::milliseconds wait) override {
        std::unique_lock lock(_mutex);
        if (!_pieces.empty()) {
            std::string piece = std::move(_pieces.front());
            _pieces.pop_front();
            return piece;
        }
        if (_endAfter || _closed) {
            return std::nullopt;
        }
        _wake.wait_for(lock, std::min(wait, std::chrono::milliseconds(50)));
        return std::string();
    }
    void finished() override { ended = true; }
    void push(std::string piece) {
        std::lock_guard lock(_mutex);
        _pieces.push_back(std::move(piece));
        _wake.notify_all();
    }
    void close() {
        std::lock_guard lock(_mutex);
        _closed = true;
        _wake.notify_all();
    }

    std::atomic<bool> ended{false};

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::string> _pieces;
    bool _endAfter;
    bool _closed = false;
};

// Whether a line the logger kept contains `part`.
inline bool mentions(const RecordingLogger& log, const QString& part) {
    return !log.texts().filter(part).isEmpty();
}

}  // namespace sse_test
