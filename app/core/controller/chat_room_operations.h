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

// What a room's controller asks of the chat for the room's actions, each from the part that does
// it: the send queue sends, the sync pages, the chat controller deletes and recalls.

// Sending in a room; the chat's send queue.
class ChatRoomSending {
public:
    virtual ~ChatRoomSending() = default;
    // Queued, or why the user may not send in the room (told to the room's screen as well).
    virtual QCoro::Task<ChatSendResult> queueSendCharge(std::shared_ptr<ChatRoom> room, std::optional<QString> guid,
                                                        ChatMessageChargeItem chargeItem, QString text) = 0;
    virtual QCoro::Task<ChatSendResult> queueSendText(std::shared_ptr<ChatRoom> room, QString text) = 0;
    // An existing message again (the message menu's resend).
    virtual void addSendQueue(ChatMessageItem message) = 0;
};

// Pages of a room's messages; the chat's sync.
class ChatRoomPaging {
public:
    virtual ~ChatRoomPaging() = default;
    virtual QCoro::Task<ChatLoadResult> loadRoomPrePage(std::shared_ptr<ChatRoom> room) = 0;
    virtual QCoro::Task<ChatLoadResult> loadRoomNextPage(std::shared_ptr<ChatRoom> room) = 0;
};

// Taking messages back; the chat controller.
class ChatRoomWithdrawing {
public:
    virtual ~ChatRoomWithdrawing() = default;
    virtual QCoro::Task<MessageChangeResult> doDelete(std::vector<ChatMessageItem> messages,
                                                      std::shared_ptr<ChatRoom> room) = 0;
    virtual QCoro::Task<MessageChangeResult> doRecall(ChatMessageItem message, std::shared_ptr<ChatRoom> room) = 0;
};

struct ChatRoomOperations {
    ChatRoomSending& sending;
    ChatRoomPaging& paging;
    ChatRoomWithdrawing& withdrawing;
};
