#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/room/chat_room.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class ChatChargeParser;
class ChatLedgers;

// What a room's controller asks of the chat for the room's actions, each from the part that does
// it: the send queue sends, the sync pages, the chat controller deletes and recalls.

// Sending in a room; the chat's send queue. The room's controller makes the user's message (or
// tells why the user may not post) and hands it over.
class ChatRoomSending {
public:
    virtual ~ChatRoomSending() = default;
    // Shown as sending in its room at once and posted in the room's order; answers once the server
    // answered, or why the message did not go. A failure is told through the queue's own report to
    // the room's screen as well: a caller that does not wait for the answer starts it with `startSend`.
    virtual QCoro::Task<ChatSendResult> send(std::shared_ptr<ChatRoom> room, ChatMessageItem message) = 0;
};

// Starts a send nobody waits for: its failure was told to the room's screen, the log keeps why.
void startSend(QCoro::Task<ChatSendResult> send);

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

// Why the user may not post in a room, as the send's failure.
ChatSendFailure refusedSend(SendRefusal refusal, qint64 familyId, QString guid);

struct ChatRoomOperations {
    ChatRoomSending& sending;
    ChatRoomPaging& paging;
    ChatRoomWithdrawing& withdrawing;
    // The ledgers' category refresh when the room opens, and the sentence parser of its input.
    ChatLedgers& ledgers;
    ChatChargeParser& parser;
};
