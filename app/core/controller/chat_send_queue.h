#pragma once

#include "app/core/controller/chat_results.h"

#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "common/utils/runtime/lifetime.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class ChatController;
class ChatRoomController;

// The send queue of the chat: posts each message at once, after the message is in its room's cache
// box on disk, so a message the queue accepted is never lost. A guid is posted once at a time:
// queuing a message whose send is still in flight only changes it locally; an edit made meanwhile
// goes out when that send has answered. Failed messages go out again one after the other.
// Every change it makes to a room goes through the chat controller's merge path.
class ChatSendQueue {
public:
    explicit ChatSendQueue(ChatController& chat);

    // Refused, making no message, when the ledger refuses the user's messages.
    QCoro::Task<ChatSendResult> queueSendCharge(ChatRoomController& roomController, std::optional<QString> guid,
                                                ChatMessageChargeItem chargeItem, QString text);
    QCoro::Task<ChatSendResult> queueSendText(ChatRoomController& roomController, QString text);
    QCoro::Task<ChatSendResult> queueUpdateCharge(ChatMessageChargeItem chargeItem, QString text,
                                                  ChatMessageItem message);
    // Shows the message as sending in its room and posts it.
    void addSendQueue(ChatMessageItem message);
    QCoro::Task<void> _onSendMessageEvent(ChatMessageItem message);
    // A failure of a send the queue made on its own is announced (ChatController::sendFailed).
    QCoro::Task<ChatSendResult> _sendToServer(ChatMessageItem message);
    QCoro::Task<ChatSendResult> updateChargeToServer(ChatMessageItem message, bool showLoading = true);
    QCoro::Task<ChatMessageItem> fillChargeLocation(ChatMessageItem message);
    QCoro::Task<ChatMessageItem> fillChargeWeather(ChatMessageItem message);
    bool trySendFailedMessage(std::optional<qint64> familyId);
    int processTimeoutSendingMessages(qint64 familyId);
    // Marks the ledger's cached messages that show as sending but are not in flight as failed.
    void markCutOffSends(qint64 familyId);
    // Guids whose send is in flight.
    const QSet<QString>& sendingGuids() const { return _inFlight; }

    // Sign-out: the sends in flight end and nothing of them is kept.
    void reset();
    // Nothing is posted any more; messages still show as sending.
    void close() { _closed = true; }

    static ChatMessageItem withStatus(const ChatMessageItem& message, ChatSendStatus status);
    // Whether the server stores the message (it has the server's id).
    static bool isStored(const ChatMessageItem& message);

private:
    void _queue(ChatMessageItem message, bool edit);

    ChatController& _chat;
    bool _closed = false;
    QSet<QString> _inFlight;
    // Edits of a message whose send was in flight, sent when that send has answered.
    QHash<QString, ChatMessageItem> _editsAfterSend;
    // The signed-in session's sends; sign-out ends them.
    Lifetime _session;
};
