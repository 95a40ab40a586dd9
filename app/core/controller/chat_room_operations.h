#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class ChatRoom;

// What a room's controller asks of the chat for the room's actions: sending, paging, deleting and
// recalling. The chat controller answers them through its parts.
class ChatRoomOperations {
public:
    virtual ~ChatRoomOperations() = default;

    // Queued, or why the user may not send in the room (told to the room's screen as well).
    virtual QCoro::Task<ChatSendResult> sendCharge(std::shared_ptr<ChatRoom> room, std::optional<QString> guid,
                                                   ChatMessageChargeItem chargeItem, QString text) = 0;
    virtual QCoro::Task<ChatSendResult> sendText(std::shared_ptr<ChatRoom> room, QString text) = 0;
    // An existing message again (the message menu's resend).
    virtual void resend(ChatMessageItem message) = 0;
    virtual QCoro::Task<ChatLoadResult> loadPrePage(std::shared_ptr<ChatRoom> room) = 0;
    virtual QCoro::Task<ChatLoadResult> loadNextPage(std::shared_ptr<ChatRoom> room) = 0;
    virtual QCoro::Task<MessageChangeResult> deleteMessages(std::vector<ChatMessageItem> messages,
                                                            std::shared_ptr<ChatRoom> room) = 0;
    virtual QCoro::Task<MessageChangeResult> recall(ChatMessageItem message, std::shared_ptr<ChatRoom> room) = 0;
};
