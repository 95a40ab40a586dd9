#pragma once

// The open event streams of the loopback server, by user, and what is pushed to them.
//
// Each stream answers "/sse/client/connect" and stays open until the client goes away, the server
// stops, or a test switch closes it. It writes a blank line right after it opens and then at least
// every few seconds, so a client always sees something within its silence limit. Between events it
// writes a comment line now and then: comments never count as events for the client, but a write to
// a connection the client has closed fails, which is how the server notices the stream has ended and
// stops counting it.

#include "tests/server/test_server.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qbtest {

class EventHub;

// One open stream of one user.
class EventChannel : public ReplyStream {
public:
    // Keep-alive rhythm: a blank line at least this often, a comment while idle this often.
    static constexpr std::chrono::milliseconds blankLineEvery{3000};
    static constexpr std::chrono::milliseconds probeEvery{200};
    // Upper bound of texts waiting to be written; beyond it the stream is closed (a client that
    // reads nothing cannot make the server hold everything).
    static constexpr std::size_t maxPending = 5000;

    EventChannel(qint64 userId, int closeAfterEvents, std::shared_ptr<const std::atomic<bool>> silent);

    qint64 userId() const {
        return _userId;
    }
    bool isOpen() const;
    // Queues a named event; the data is written as one "data:" line.
    void pushEvent(const std::string& name, const std::string& data);
    void pushEvent(const std::string& name, const nlohmann::ordered_json& data);
    // Ends the stream after what is queued.
    void close();

    std::optional<std::string> next(std::chrono::milliseconds wait) override;
    void finished() override;

private:
    using Clock = std::chrono::steady_clock;

    const qint64 _userId;
    const int _closeAfterEvents;  // 0: never
    const std::shared_ptr<const std::atomic<bool>> _silent;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::string> _pending;
    int _eventsQueued = 0;
    bool _closing = false;
    bool _finished = false;
    Clock::time_point _lastWrite;
    Clock::time_point _lastBlank;
};

class EventHub {
public:
    EventHub();

    // A new stream for the user; it counts as open until its connection ends.
    std::shared_ptr<EventChannel> open(qint64 userId);
    // A named event to every open stream of the user; returns how many streams got it.
    std::size_t push(qint64 userId, const std::string& name, const nlohmann::ordered_json& data);
    std::size_t openCount(qint64 userId) const;
    std::size_t openCount() const;
    // Closes every stream (server stop).
    void closeAll();

    // Switches: while silent, streams write no events and no blank lines (only comments), so a
    // client hears nothing; streams opened while `closeAfter` is k > 0 end after their k-th event.
    void setSilent(bool on);
    void setCloseAfter(int events);

private:
    std::vector<std::shared_ptr<EventChannel>> openChannels(qint64 userId) const;

    mutable std::mutex _mutex;
    std::vector<std::weak_ptr<EventChannel>> _channels;
    std::shared_ptr<std::atomic<bool>> _silent;
    int _closeAfter = 0;
};

}  // namespace qbtest
