#pragma once

#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat_server/chat_response_send.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/data_model/record.h"

#include <QDateTime>
#include <QList>

#include <optional>

class ChatRoomInfo;

// One message of a ledger's conversation as the client keeps it: a text, a charge, a media message
// or a status notice. `guid` is made by the creating client; `dbId` and `msgId` come from the server
// (messages of a ledger are ordered by `msgId`). Dates are UTC. The send state travels as "status",
// the server's record times as "addTime" and "updateTime". `sendRefusal` holds the server's words
// when it refused the user's own message for what it holds.
// Departure: such a message waits for the user, not sent again at every retry: refused each time, it would
// stand first among the failed sends, so none behind it would ever be resent.
#define CHAT_MESSAGE_ITEM_FIELDS(F)                                             \
    F(QString, guid, required)                                                  \
    F(QDateTime, clientUTCDate, optional)                                       \
    F(qint64, clientTimezone, optional)                                         \
    F(qint64, familyId, optional)                                               \
    F(ChatMember, creator, optional)                                            \
    F(ChatSendStatus, sendStatus, optional, jsonKey("status"))                  \
    F(ChatMessageType, messageType, optional)                                   \
    F(QString, text, optional)                                                  \
    F(ChatMessageChargeItem, chargeItem, optional)                              \
    F(QString, dbId, optional)                                                  \
    F(qint64, serverStatus, optional)                                           \
    F(QDateTime, serverUTCDate, optional)                                       \
    F(QDateTime, addUTCTime, optional, jsonKey("addTime"))                      \
    F(QDateTime, updateUTCTime, optional, jsonKey("updateTime"))                \
    F(qint64, msgId, optional)                                                  \
    F(bool, read, optional)                                                     \
    F(bool, isSender, optional)                                                 \
    F(ChargeOverviewResponseStatistics, familyStatistics, optional)             \
    F(ChargeOverviewStatisticsMap, familyStatisticsMap, optional)               \
    F(ChatResponseLoadStatusDelete, deleteMessage, optional)                    \
    F(ChatResponseLoadStatusFamilyChanged, familyDetailChange, optional)        \
    F(ChatResponseLoadStatusCategoryChanged, familyCategoryChange, optional)    \
    F(ChatResponseSend, updateMessage, optional)                                \
    F(ImmutableList<ChatResponseSend>, changeLogs, optional)                    \
    F(QString, sendRefusal, optional)
QB_RECORD(ChatMessageItem, CHAT_MESSAGE_ITEM_FIELDS)

// The values a message is made from besides its ledger and guid (ChatMessageItemExtension::create).
// Times in any zone are stored as their UTC instants.
struct ChatMessageItemValues {
    std::optional<QDateTime> addUTCTime{};
    std::optional<ImmutableList<ChatResponseSend>> changeLogs{};
    std::optional<ChatMessageChargeItem> chargeItem{};
    std::optional<qint64> clientTimezone{};
    std::optional<QDateTime> clientUTCDate{};
    std::optional<ChatMember> creator{};
    std::optional<QString> dbId{};
    std::optional<ChatResponseLoadStatusDelete> deleteMessage{};
    std::optional<ChatResponseLoadStatusCategoryChanged> familyCategoryChange{};
    std::optional<ChatResponseLoadStatusFamilyChanged> familyDetailChange{};
    std::optional<ChargeOverviewResponseStatistics> familyStatistics{};
    bool isSender = false;
    ChatMessageType messageType = ChatMessageType::text;
    std::optional<qint64> msgId{};
    bool read = true;
    std::optional<qint64> serverStatus{};
    std::optional<QDateTime> serverUTCDate{};
    std::optional<QString> text{};
    std::optional<ChatResponseSend> updateMessage{};
    std::optional<QDateTime> updateUTCTime{};
};

// A new random message guid (lower-case 8-4-4-4-12); the all-zero guid when none can be made.
QString newMessageGuid();

// Making messages, and what a message shows and allows. A room argument may be null; where a
// reader needs a room and none is given, it looks the message's ledger up in the ChatRoomDirectory.
class ChatMessageItemExtension {
public:
    // A message marked sent. Without a client time the current time; without a time zone the
    // device's current offset in minutes.
    static ChatMessageItem create(qint64 familyId, const QString& guid, const ChatMessageItemValues& values = {});
    // The local marker put after the last read message.
    static ChatMessageItem unread(const std::optional<QDateTime>& time = std::nullopt);
    // The local notice that takes the place of a recalled message; `text` is the recalled text.
    static ChatMessageItem recall(const std::optional<QString>& text);

    // The client time on the UTC+8 wall clock (what the chat API sends); none when unset.
    static std::optional<QDateTime> client8Date(const ChatMessageItem& message);
    static std::optional<QDateTime> clientLocalDate(const ChatMessageItem& message);
    static std::optional<QDateTime> serverLocalDate(const ChatMessageItem& message);
    // The time shown for a message: the server's, else the client's.
    static std::optional<QDateTime> localDate(const ChatMessageItem& message);
    // Already on the server (it has a record id).
    static bool isEditMode(const ChatMessageItem& message);
    // Text, charge, audio, image or video.
    static bool isUserMessage(const ChatMessageItem& message);
    // The changed charge a charge-changed notice carries.
    static std::optional<ChatMessageChargeItem> updateChargeItem(const ChatMessageItem& message);
    // The one-line summary of the changed charge a change notice carries, read from the server's
    // accounting item (an amount it does not give shows "-"); empty without one.
    static QString updateChargeShortText(const ChatMessageItem& message, const ChatRoomInfo* room);
    // Whether a date row stands above this message, given the message shown just before it.
    static bool needShowDateTime(const ChatMessageItem& message, const ChatMessageItem* previous);
    // The user's own charges, and other members' charges in a ledger that allows editing them. Without
    // the message's room (`room`) or its detail, other members' charges are not editable.
    static bool canEditOrDeleteCharge(const ChatMessageItem& message, const ChatRoomInfo* room);
    // The author as the message's room (`room`) knows them now, else the stored author.
    static std::optional<ChatMember> getCreator(const ChatMessageItem& message, const ChatRoomInfo* room);
    // "You" for the user's own message, else the author's name as `room` knows them, else as stored.
    static QString getCreatorShowName(const ChatMessageItem& message, const ChatRoomInfo* room);
    // The one-line text of a message for previews and status rows; none for types without one.
    static std::optional<QString> toText(const ChatMessageItem& message, const ChatRoomInfo* room,
                                         const std::optional<QList<ChatMember>>& chatMembers = std::nullopt,
                                         bool hasTime = true, bool showStatusDetail = false, bool withSign = true);
};
