#pragma once

#include "app/utils/sse_client/sse_event_model.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>

// The events of one subscription to the event stream, in the order they were added. They reach the
// one listener from the event loop, never inside the call that added them, so a listener may close
// the stream it is told of. Events added before anyone listens wait for the listener.
class SSEStream : public std::enable_shared_from_this<SSEStream> {
public:
    using Listener = std::function<void(const SSEModel&)>;

    SSEStream() = default;
    ~SSEStream();
    SSEStream(const SSEStream&) = delete;
    SSEStream& operator=(const SSEStream&) = delete;

    void listen(Listener listener);
    // Nothing more is delivered, and what feeds the stream (its request) ends.
    void cancel();
    bool isCancelled() const { return _cancelled; }

    // The producer's side.
    void add(SSEModel event);
    // What feeds the stream; deleted (later) when the stream is cancelled or goes.
    void setSource(QObject* source);

private:
    void _scheduleDelivery();
    void _deliver();

    Listener _listener;
    std::deque<SSEModel> _pending;
    bool _deliveryScheduled = false;
    bool _cancelled = false;
    QObject* _source = nullptr;
};
