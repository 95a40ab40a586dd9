/*
 * Converts server messages to client messages. Time texts pass through one helper that yields a
 * +08:00 wall clock, from which the UTC values are derived. toChatMessageItem checks the ids,
 * resolves the sender through the room, fills the values and then copies the payload, handing an
 * accounting item to ChatResponseSendAccoutingItemExtension; the list versions repeat this for
 * each message. Nothing is kept between calls.
 */
#include "app/core/model/chat/chat_response_send_extension.h"

#include "app/core/model/chat/chat_response_send_accouting_item_extension.h"
#include "app/core/model/chat/chat_room_info.h"
#include "common/utils/user_profile/user_profile_base.h"
#include "common/utils/datetime/date_time_helper.h"

namespace {

// The text's UTC+8 wall clock, held in the +08:00 zone: read as a local time it could fall into a
// daylight-saving gap of the device's zone and move.
QDateTime wallClockOf(const std::optional<QString>& text) {
    // An unset or empty text skips the parser and gives an invalid QDateTime, which callers must
    // test with isValid.
    if (!text || text->isEmpty()) {
        return {};
    }
    // toTimeZone changes only the zone the value is expressed in, not the instant, so the hour and
    // date read from the result are those written in the text.
    return DateTimeHelper::fromZone8Text(*text).toTimeZone(DateTimeHelper::zone8());
}

}  // namespace

QDateTime ChatResponseSendExtension::zone8WallClock(const std::optional<QString>& text) {
    return wallClockOf(text);
}

QDateTime ChatResponseSendExtension::client8Date(const ChatResponseSend& message) {
    return wallClockOf(message.client8DateText());
}

QDateTime ChatResponseSendExtension::server8Date(const ChatResponseSend& message) {
    return wallClockOf(message.server8DateText());
}

std::optional<QDateTime> ChatResponseSendExtension::zone8TextToUTC(const std::optional<QString>& text) {
    const QDateTime wallClock = wallClockOf(text);
    // Turns the invalid value into nullopt, so that a bad text leaves an optional time unset. A
    // valid 2024/01/01 05:00:00 becomes 2023-12-31 21:00 UTC, a day and a year earlier by date.
    if (!wallClock.isValid()) {
        return std::nullopt;
    }
    return DateTimeHelper::fromZone8ToUTC(wallClock);
}

std::optional<QDateTime> ChatResponseSendExtension::clientUTCDate(const ChatResponseSend& message) {
    return zone8TextToUTC(message.client8DateText());
}

std::optional<QDateTime> ChatResponseSendExtension::serverUTCDate(const ChatResponseSend& message) {
    return zone8TextToUTC(message.server8DateText());
}

std::optional<ChatMessageType> ChatResponseSendExtension::messageType(const ChatResponseSend& message) {
    return chatResponseSendType(message);
}

std::optional<ChatMessageItem> ChatResponseSendExtension::toChatMessageItem(const ChatResponseSend& message,
                                                                           const ChatRoomInfo* room, qint64 userId) {
    // Unset ids become 0, so the single test below rejects missing, zero and negative ids alike.
    const qint64 familyId = message.familyId().value_or(0);
    const qint64 memId = message.memId().value_or(0);
    const qint64 msgId = message.msgId().value_or(0);
    if (familyId <= 0 || memId <= 0 || msgId <= 0 || !message.guid() || message.guid()->isEmpty()) {
        return std::nullopt;
    }
    // getChatMember finds active members only, so a null room, a removed member or a ledger
    // without stored detail all lead to the fallback: a member created from the id alone. The
    // message is kept either way.
    std::optional<ChatMember> sender = room ? room->getChatMember(memId) : std::nullopt;
    if (!sender) {
        sender = ChatMemberExtension::create(memId);
    }
    // Departure: a message of the user's member before a leave is the user's own too, not a stranger's: read so,
    // the user could not edit what they wrote where the ledger forbids editing others' charges.
    const bool isSender = room && room->isMemberOfUser(memId, userId);

    // A missing type is stored as text and a missing read flag as unread. Without a room isSender
    // is false even for the user's own message, because membership can't be looked up.
    ChatMessageItemValues values{
        .addUTCTime = zone8TextToUTC(message.add8TimeText()),
        .changeLogs = message.updates(),
        .clientTimezone = message.clientTimezone(),
        .clientUTCDate = clientUTCDate(message),
        .creator = sender,
        .dbId = message.dbId(),
        .isSender = isSender,
        .messageType = messageType(message).value_or(ChatMessageType::text),
        .msgId = msgId,
        .read = message.read().value_or(false),
        .serverStatus = message.serverStatus(),
        .serverUTCDate = serverUTCDate(message),
        .updateUTCTime = zone8TextToUTC(message.update8TimeText()),
    };
    // Parts are copied by their presence, not by messageType, so a payload holding both a text and
    // an accounting item fills both. Without a payload these values keep their defaults and the
    // message is still created.
    if (const auto& payload = message.loadData()) {
        values.text = payload->text();
        // The check comes first because toChargeItem needs an item to read, and chargeItem stays
        // untouched for messages that carry no charge.
        if (payload->accountingItem()) {
            values.chargeItem = ChatResponseSendAccoutingItemExtension::toChargeItem(*payload->accountingItem());
        }
        values.familyStatistics = payload->familyStatistics();
        values.deleteMessage = payload->deleteMessage();
        values.familyDetailChange = payload->familyDetailChange();
        values.familyCategoryChange = payload->familyCategoryChange();
        if (payload->updateMessage()) {
            values.updateMessage = payload->updateMessage()->get();
        }
    }
    // The guid was checked above, so dereferencing it here is valid; a new early path must keep
    // that check ahead of this line.
    return ChatMessageItemExtension::create(familyId, *message.guid(), values);
}

std::optional<ChatMessageItem> ChatResponseSendExtension::toChatMessageItem(const ChatResponseSend& message,
                                                                           const ChatRoomInfo* room) {
    return toChatMessageItem(message, room, UserProfileBase::currentUserId());
}

std::vector<ChatMessageItem> ChatResponseSendExtension::toChatMessages(const ImmutableList<ChatResponseSend>& messages,
                                                                       const ChatRoomInfo* room, qint64 userId) {
    std::vector<ChatMessageItem> result;
    result.reserve(std::size_t(messages.size()));
    for (const ChatResponseSend& message : messages) {
        // Messages that fail the id and guid test are dropped, so the result can be shorter than
        // the input and its indexes need not match: of three messages with the second lacking a
        // guid, the third lands at index 1.
        if (auto item = toChatMessageItem(message, room, userId)) {
            result.push_back(std::move(*item));
        }
    }
    return result;
}

std::vector<ChatMessageItem> ChatResponseSendExtension::toChatMessages(const ImmutableList<ChatResponseSend>& messages,
                                                                       const ChatRoomInfo* room) {
    // The user id is read once for the whole list, so every message is compared with the same
    // user.
    return toChatMessages(messages, room, UserProfileBase::currentUserId());
}
