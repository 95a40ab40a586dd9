#pragma once

#include "app/utils/sse_client/sse_event_model.h"

#include <QObject>

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A failure of the event stream that nobody listening handled.
class SSEStreamError : public std::runtime_error {
public:
    explicit SSEStreamError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The events and errors of one subscription to the event stream, in the order they were added.
// They reach the one listener from the event loop, never inside the call that added them, so a
// listener may close the stream it is told of. What is added before anyone listens waits for the
// listener. An error reaches the listener's error handler; a listener without one leaves it to the
// handler of uncaught errors (GuardedZone), as an SSEStreamError.
class SSEStream : public std::enable_shared_from_this<SSEStream> {
public:
    using Listener = std::function<void(const SSEModel&)>;
    using ErrorListener = std::function<void(const QString& error)>;

    SSEStream() = default;
    ~SSEStream();
    SSEStream(const SSEStream&) = delete;
    SSEStream& operator=(const SSEStream&) = delete;

    void listen(Listener listener, ErrorListener onError = nullptr);
    // Nothing more is delivered, and what feeds the stream (its request) ends.
    void cancel();
    bool isCancelled() const { return _cancelled; }

    // The producer's side.
    void add(SSEModel event);
    void addError(QString error);
    // What feeds the stream; deleted (later) when the stream is cancelled or goes.
    void setSource(QObject* source);

private:
    void _scheduleDelivery();
    void _deliver();

    // One event, or an error when `error` is set.
    struct Entry {
        SSEModel event;
        std::optional<QString> error;
    };

    Listener _listener;
    ErrorListener _onError;
    std::deque<Entry> _pending;
    bool _deliveryScheduled = false;
    bool _cancelled = false;
    QObject* _source = nullptr;
};
