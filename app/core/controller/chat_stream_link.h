#pragma once

#include "app/core/controller/sse_business_dispatch.h"
#include "app/core/network_api/chat/family_message_request.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class SSEConnectionController;

// What the stream link tells of a server that answers again.
enum class StreamAlive {
    connected,  // the stream connected for the first time since the link's connect
    back,       // it connected again after it had been lost: its events of the meantime were missed
    answered,   // a ping's "@pong" came on a connected stream
};

// The chat controller's way to the event-stream supervisor: the ledger entries and the event handler
// it connects with, its timer's ticks, presence pings and the disconnect at sign-out. Without a
// supervisor every call does nothing.
class ChatStreamLink {
public:
    using EventHandler = std::function<void(const SSEBusinessEvent&)>;

    // Without a supervisor.
    ChatStreamLink() = default;
    // The event stream's supervisor (start-up's, or a second client's in one process).
    explicit ChatStreamLink(std::shared_ptr<SSEConnectionController> supervisor);
    virtual ~ChatStreamLink();

    // The 500 ms tick of the supervisor.
    virtual void tick();
    // Connects the stream (or pings it when connected) for the ledgers `ledgers` gives at each
    // connect; its business events reach `onEvent` read (either one missing keeps the supervisor's).
    // `onAlive` hears that the server answers again: the stream connected (also by the supervisor's
    // own reconnects) or a ping's "@pong" came.
    virtual QCoro::Task<void> connect(EventHandler onEvent, std::function<QList<FamilyMessageRequest>()> ledgers,
                                      std::function<void(StreamAlive)> onAlive);
    // What `connect` hands the supervisor, without connecting: the server was out of reach, and the
    // supervisor's own reconnect (its timer rules) opens the stream with these when it comes back.
    virtual void follow(EventHandler onEvent, std::function<QList<FamilyMessageRequest>()> ledgers,
                        std::function<void(StreamAlive)> onAlive);
    virtual void disconnect();
    // Started without waiting: a presence ping; `disconnect` reports the user offline.
    virtual void ping(bool disconnect);

private:
    std::shared_ptr<SSEConnectionController> _supervisor() const;

    std::shared_ptr<SSEConnectionController> _own;
    // Follows the supervisor for `onAlive` while connected.
    std::shared_ptr<void> _watch;
};
