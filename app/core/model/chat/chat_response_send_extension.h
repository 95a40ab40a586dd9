#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat_server/chat_response_send.h"

#include <QDateTime>

#include <optional>
#include <vector>

class ChatRoomInfo;

// The server's message read as the client's message. Server times are UTC+8 wall-clock texts; they
// become UTC through the fixed +08:00 offset, whatever the device's zone.
class ChatResponseSendExtension {
public:
    // The texts as UTC+8 wall-clock values; invalid when null, empty or not a time.
    static QDateTime client8Date(const ChatResponseSend& message);
    static QDateTime server8Date(const ChatResponseSend& message);
    static std::optional<QDateTime> clientUTCDate(const ChatResponseSend& message);
    static std::optional<QDateTime> serverUTCDate(const ChatResponseSend& message);
    // A server time text ("yyyy/MM/dd HH:mm:ss") as a value in the +08:00 zone; invalid when it is
    // no time.
    static QDateTime zone8WallClock(const std::optional<QString>& text);
    // A server time text as a UTC time; none when it is no time.
    static std::optional<QDateTime> zone8TextToUTC(const std::optional<QString>& text);
    // The type of `loadDataType` when it is a type's index; else charge with an accounting item,
    // text with a text; else none.
    static std::optional<ChatMessageType> messageType(const ChatResponseSend& message);

    // The client message in the ledger `room` (may be null), for the signed-in user `userId`; none
    // unless ledger, member and message number are above 0 and the guid is set.
    static std::optional<ChatMessageItem> toChatMessageItem(const ChatResponseSend& message, const ChatRoomInfo* room,
                                                            qint64 userId);
    // The same for the signed-in user.
    static std::optional<ChatMessageItem> toChatMessageItem(const ChatResponseSend& message, const ChatRoomInfo* room);
    // Every message that converts, in order.
    static std::vector<ChatMessageItem> toChatMessages(const ImmutableList<ChatResponseSend>& messages,
                                                       const ChatRoomInfo* room, qint64 userId);
    static std::vector<ChatMessageItem> toChatMessages(const ImmutableList<ChatResponseSend>& messages,
                                                       const ChatRoomInfo* room);
};
