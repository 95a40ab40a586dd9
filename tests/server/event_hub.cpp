/*
 * Carries named events from callers of the hub to the open streams, through one queue per stream.
 * The hub turns an event into text once and appends it to the queue of each open channel of the
 * user; whoever writes the stream drains that queue with next() and calls finished() at the end.
 * The hub takes channel locks while holding its own, and channels never call back into the hub,
 * which rules out a deadlock between them. The silent flag is shared with running streams, while
 * the close-after count is fixed when a stream opens.
 */
#include "tests/server/event_hub.h"

#include "common/utils/convert/json_exact_number.h"

#include <algorithm>

namespace qbtest {

// ---- EventChannel ----

EventChannel::EventChannel(qint64 userId, int closeAfterEvents, std::shared_ptr<const std::atomic<bool>> silent)
    : _userId(userId), _closeAfterEvents(closeAfterEvents), _silent(std::move(silent)) {
    _lastWrite = Clock::now();
    _lastBlank = _lastWrite;
    // Something the client can count as soon as the stream opens.
    if (!*_silent) {
        _pending.push_back(": connected\n\n");
    }
}

bool EventChannel::isOpen() const {
    std::lock_guard lock(_mutex);
    return !_finished;
}

void EventChannel::pushEvent(const std::string& name, const std::string& data) {
    {
        std::lock_guard lock(_mutex);
        if (_finished || _closing || *_silent) {
            return;
        }
        // At the limit the new event is dropped and the stream starts closing; the 5000 texts
        // already queued still go out.
        if (_pending.size() >= maxPending) {
            _closing = true;
        } else {
            _pending.push_back("event: " + name + "\ndata: " + data + "\n\n");
            ++_eventsQueued;
            // With a count of 2, the second event is queued and sets _closing, so a third is
            // refused above. The greeting is not counted.
            if (_closeAfterEvents > 0 && _eventsQueued >= _closeAfterEvents) {
                _closing = true;
            }
        }
    }
    _wake.notify_all();
}

void EventChannel::close() {
    {
        std::lock_guard lock(_mutex);
        _closing = true;
    }
    _wake.notify_all();
}

std::optional<std::string> EventChannel::next(std::chrono::milliseconds wait) {
    std::unique_lock lock(_mutex);
    _wake.wait_for(lock, wait, [this] { return !_pending.empty() || _closing || _finished; });
    const auto now = Clock::now();
    // The queue is looked at before _closing, so a closing stream delivers what it holds before it
    // ends.
    if (!_pending.empty()) {
        std::string out;
        // Joins at most 64 texts per call: 130 queued texts leave as 64, 64 and 2.
        for (int i = 0; i < 64 && !_pending.empty(); ++i) {
            out += _pending.front();
            _pending.pop_front();
        }
        _lastWrite = now;
        _lastBlank = now;
        return out;
    }
    if (_closing || _finished) {
        return std::nullopt;
    }
    if (!*_silent && now - _lastBlank >= blankLineEvery) {
        _lastWrite = now;
        _lastBlank = now;
        return std::string("\n");
    }
    // A probe moves only _lastWrite. If it moved _lastBlank too, probes every 200 ms would keep
    // the 3 s blank line from ever falling due.
    if (now - _lastWrite >= probeEvery) {
        _lastWrite = now;
        return std::string(":\n");
    }
    return std::string();
}

void EventChannel::finished() {
    {
        std::lock_guard lock(_mutex);
        _finished = true;
        _pending.clear();
    }
    _wake.notify_all();
}

// ---- EventHub ----

EventHub::EventHub() : _silent(std::make_shared<std::atomic<bool>>(false)) {}

std::shared_ptr<EventChannel> EventHub::open(qint64 userId) {
    std::lock_guard lock(_mutex);
    auto channel = std::make_shared<EventChannel>(userId, _closeAfter, _silent);
    // Forget streams that have ended, so the list stays as long as the open ones.
    _channels.erase(std::remove_if(_channels.begin(), _channels.end(),
                                   [](const std::weak_ptr<EventChannel>& weak) {
                                       auto held = weak.lock();
                                       return !held || !held->isOpen();
                                   }),
                    _channels.end());
    _channels.push_back(channel);
    return channel;
}

std::vector<std::shared_ptr<EventChannel>> EventHub::openChannels(qint64 userId) const {
    std::lock_guard lock(_mutex);
    std::vector<std::shared_ptr<EventChannel>> out;
    for (const auto& weak : _channels) {
        // User 0 matches everybody. The shared pointers handed out keep the channels alive after
        // the hub's lock is released.
        if (auto held = weak.lock(); held && held->isOpen() && (userId == 0 || held->userId() == userId)) {
            out.push_back(held);
        }
    }
    return out;
}

void EventChannel::pushEvent(const std::string& name, const nlohmann::ordered_json& data) {
    // Compact JSON never holds a line break, so the data is one line.
    pushEvent(name, dumpJson(data));
}

std::size_t EventHub::push(qint64 userId, const std::string& name, const nlohmann::ordered_json& data) {
    const auto channels = openChannels(userId);
    if (channels.empty()) {
        return 0;
    }
    // Compact JSON never holds a line break, so the data is one line.
    const std::string text = dumpJson(data);
    for (const auto& channel : channels) {
        channel->pushEvent(name, text);
    }
    return channels.size();
}

std::size_t EventHub::openCount(qint64 userId) const {
    // Zero is answered here because openChannels would take it as everybody.
    return userId == 0 ? 0 : openChannels(userId).size();
}

std::size_t EventHub::openCount() const {
    return openChannels(0).size();
}

void EventHub::closeAll() {
    for (const auto& channel : openChannels(0)) {
        channel->close();
    }
}

void EventHub::setSilent(bool on) {
    *_silent = on;
}

void EventHub::setCloseAfter(int events) {
    std::lock_guard lock(_mutex);
    _closeAfter = std::max(0, events);
}

}  // namespace qbtest
