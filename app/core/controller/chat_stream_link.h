#pragma once

#include "app/core/network_api/chat/family_message_request.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class SSEConnectionController;

// The chat controller's way to the event-stream supervisor: the ledger entries and the event handler
// it connects with, its timer's ticks, presence pings and the disconnect at sign-out. Without a
// supervisor (none registered and none given) every call does nothing.
class ChatStreamLink {
public:
    // The registered supervisor, looked up at each call.
    ChatStreamLink() = default;
    // A supervisor of the caller's own (a second client in one process).
    explicit ChatStreamLink(std::shared_ptr<SSEConnectionController> supervisor);
    virtual ~ChatStreamLink();

    // The 500 ms tick of the supervisor.
    virtual void tick();
    // Connects the stream (or pings it when connected) for the ledgers `ledgers` gives at each
    // connect; its events reach `onEvent` by name and data.
    virtual QCoro::Task<void> connect(std::function<void(const QString& event, const QString& data)> onEvent,
                                      std::function<QList<FamilyMessageRequest>()> ledgers);
    virtual void disconnect();
    // Started without waiting: a presence ping; `disconnect` reports the user offline.
    virtual void ping(bool disconnect);

    // The registered link, else one to the registered supervisor.
    static ChatStreamLink& instance();

private:
    std::shared_ptr<SSEConnectionController> _supervisor() const;

    std::shared_ptr<SSEConnectionController> _own;
};
