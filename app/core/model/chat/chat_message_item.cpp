/*
 * Builds chat messages and answers what a stored message shows and allows. Creation runs through a
 * single function that turns times into UTC, and the two local markers use it with ledger 0 and a
 * fresh guid. The readers go the other way, from the stored UTC instants to local or UTC+8 time
 * and from the message type to a line of text. Nothing here changes a message it is given; the
 * current time, language and room directory are consulted at the moment of the call.
 */
#include "app/core/model/chat/chat_message_item.h"

#include "app/core/model/chat/chat_response_send_accouting_item_extension.h"
#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/model/chat/chat_room_info.h"
#include "app/generated/l10n.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/runtime/clock.h"

#include <QUuid>

// Takes the same field macro the header declares the record with, so a field added there reaches
// this implementation too.
QB_RECORD_IMPL(ChatMessageItem, CHAT_MESSAGE_ITEM_FIELDS)

namespace {

// An invalid time counts as absent. In create this lets an invalid client time fall back to the
// current time instead of being stored.
std::optional<QDateTime> utcOrNone(const std::optional<QDateTime>& time) {
    if (!time || !time->isValid()) {
        return std::nullopt;
    }
    return time->toUTC();
}

// Changes only the zone the time is expressed in, not the instant, so gaps between two results
// equal the gaps between the stored times.
std::optional<QDateTime> localOrNone(const std::optional<QDateTime>& time) {
    if (!time) {
        return std::nullopt;
    }
    return time->toLocalTime();
}

struct TypeText {
    ChatMessageType type;
    S::Text text;
};

// Types whose words don't depend on the message's content. Each entry says which text to use, not
// the words themselves, which are looked up in the current language at each call. The
// statusMessageUpdate entry must stay: toText dereferences its result without a check.
const TypeText kTypeTexts[] = {
    {ChatMessageType::audio, &S::messageTypeAudio},
    {ChatMessageType::image, &S::messageTypeImage},
    {ChatMessageType::video, &S::messageTypeVideo},
    {ChatMessageType::statusCategoryChanged, &S::messageCategoryChanged},
    {ChatMessageType::statusFamilyChanged, &S::messageFamilyChanged},
    {ChatMessageType::statusMessageDelete, &S::messageDeleted},
    {ChatMessageType::statusMessageUpdate, &S::messageChargeUpdated},
    {ChatMessageType::statusRecalled, &S::messageRecalled},
    {ChatMessageType::statusUnread, &S::messageUnreadBelow},
};

std::optional<QString> fixedTypeText(ChatMessageType type) {
    for (const TypeText& entry : kTypeTexts) {
        if (entry.type == type) {
            return S::current()->text(entry.text);
        }
    }
    return std::nullopt;
}

}  // namespace

QString newMessageGuid() {
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    return guid.isEmpty() ? QStringLiteral("00000000-0000-0000-0000-000000000000") : guid;
}

ChatMessageItem ChatMessageItemExtension::create(qint64 familyId, const QString& guid,
                                                 const ChatMessageItemValues& v) {
    // Read once, so a defaulted client time and a defaulted time zone describe the same moment.
    const QDateTime now = Clock::instance().now();
    return ChatMessageItem([&](ChatMessageItemBuilder& b) {
        b.guid() = guid;
        b.clientUTCDate() = utcOrNone(v.clientUTCDate).value_or(now.toUTC());
        // The offset is in seconds and stored in minutes: UTC+8 gives 28800 / 60 = 480, and zones
        // west of UTC give negative values.
        b.clientTimezone() = v.clientTimezone.value_or(now.offsetFromUtc() / 60);
        b.familyId() = familyId;
        b.creator() = v.creator;
        // ChatMessageItemValues has no send state, so a message still to be sent needs its state
        // set by a rebuild afterwards; as success it is passed over by the searches for unsent and
        // failed messages.
        b.sendStatus() = ChatSendStatus::success;
        b.messageType() = v.messageType;
        b.text() = v.text;
        b.chargeItem() = v.chargeItem;
        b.dbId() = v.dbId;
        b.serverStatus() = v.serverStatus;
        b.serverUTCDate() = utcOrNone(v.serverUTCDate);
        b.addUTCTime() = utcOrNone(v.addUTCTime);
        b.updateUTCTime() = utcOrNone(v.updateUTCTime);
        b.msgId() = v.msgId;
        b.read() = v.read;
        b.isSender() = v.isSender;
        b.familyStatistics() = v.familyStatistics;
        b.deleteMessage() = v.deleteMessage;
        b.familyDetailChange() = v.familyDetailChange;
        b.familyCategoryChange() = v.familyCategoryChange;
        b.updateMessage() = v.updateMessage;
        b.changeLogs() = v.changeLogs;
    });
}

ChatMessageItem ChatMessageItemExtension::unread(const std::optional<QDateTime>& time) {
    // Having no msgId and isSender false, this marker is skipped when ChatMessageList fills an
    // empty list from its cache.
    return create(0, newMessageGuid(),
                  {.clientUTCDate = time,
                   .creator = ChatMemberExtension::system(),
                   .isSender = false,
                   .messageType = ChatMessageType::statusUnread});
}

ChatMessageItem ChatMessageItemExtension::recall(const std::optional<QString>& text) {
    // isSender true lets this notice, which has no msgId, be kept when a cached list is read back.
    // It does not yet name the recalled message; ChatMessageList::recallMessage adds that.
    return create(0, newMessageGuid(),
                  {.creator = ChatMemberExtension::system(),
                   .isSender = true,
                   .messageType = ChatMessageType::statusRecalled,
                   .text = text});
}

std::optional<QDateTime> ChatMessageItemExtension::client8Date(const ChatMessageItem& message) {
    if (!message.clientUTCDate()) {
        return std::nullopt;
    }
    return DateTimeHelper::fromUTCToZone8(*message.clientUTCDate());
}

std::optional<QDateTime> ChatMessageItemExtension::clientLocalDate(const ChatMessageItem& message) {
    return localOrNone(message.clientUTCDate());
}

std::optional<QDateTime> ChatMessageItemExtension::serverLocalDate(const ChatMessageItem& message) {
    return localOrNone(message.serverUTCDate());
}

// A message the server has not yet dated shows its client time, so the shown time can shift once a
// server time is stored.
std::optional<QDateTime> ChatMessageItemExtension::localDate(const ChatMessageItem& message) {
    if (auto server = serverLocalDate(message)) {
        return server;
    }
    return clientLocalDate(message);
}

bool ChatMessageItemExtension::isEditMode(const ChatMessageItem& message) {
    // An empty id counts as no id.
    return message.dbId() && !message.dbId()->isEmpty();
}

bool ChatMessageItemExtension::isUserMessage(const ChatMessageItem& message) {
    return message.messageType() && ChatMessageTypeExtension::isMessage(*message.messageType());
}

std::optional<ChatMessageChargeItem> ChatMessageItemExtension::updateChargeItem(const ChatMessageItem& message) {
    const auto& update = message.updateMessage();
    if (!update || !update->loadData() || !update->loadData()->accountingItem()) {
        return std::nullopt;
    }
    return ChatResponseSendAccoutingItemExtension::toChargeItem(*update->loadData()->accountingItem());
}

QString ChatMessageItemExtension::updateChargeShortText(const ChatMessageItem& message, const ChatRoomInfo* room) {
    const auto& update = message.updateMessage();
    if (!update || !update->loadData() || !update->loadData()->accountingItem()) {
        return {};
    }
    return ChatResponseSendAccoutingItemExtension::getShortText(*update->loadData()->accountingItem(), room);
}

bool ChatMessageItemExtension::needShowDateTime(const ChatMessageItem& message, const ChatMessageItem* previous) {
    const auto date = localDate(message);
    if (!date) {
        return false;
    }
    const auto previousDate = previous ? localDate(*previous) : std::nullopt;
    // The first message, or one after a message without any time, gets a date row.
    if (!previousDate) {
        return true;
    }
    // Whole minutes, truncated: a gap of 60 min 59 s gives 60 and no row, while 61 min gives one.
    // A message dated before the previous one has a negative gap and gets none.
    const qint64 minutes = (date->toMSecsSinceEpoch() - previousDate->toMSecsSinceEpoch()) / 60000;
    return minutes > 60;
}

bool ChatMessageItemExtension::canEditOrDeleteCharge(const ChatMessageItem& message, const ChatRoomInfo* room) {
    // Own messages are decided before any room is needed; an unset isSender counts as another
    // member's.
    if (message.isSender().value_or(false)) {
        return true;
    }
    if (!room) {
        room = ChatRoomDirectory::findRoom(message.familyId());
    }
    const auto detail = room ? room->familyDetail() : std::nullopt;
    if (!detail) {
        return false;  // the ledger's rule is unknown: other members' charges stay untouched
    }
    return !FamilyResponseDetailExtenstion::optionForbidEditOthersChargeItem(*detail);
}

std::optional<ChatMember> ChatMessageItemExtension::getCreator(const ChatMessageItem& message,
                                                              const ChatRoomInfo* room) {
    if (!room) {
        room = ChatRoomDirectory::findRoom(message.familyId());
    }
    // The room's member entry wins over the author stored with the message, so a changed name also
    // shows on old messages. An author the room doesn't find keeps the stored data.
    if (room && message.creator()) {
        if (const auto member = room->getMember(message.creator()->memberId())) {
            return FamilyResponseMemberToChatMemember::toChatMemeber(*member);
        }
    }
    return message.creator();
}

QString ChatMessageItemExtension::getCreatorShowName(const ChatMessageItem& message, const ChatRoomInfo* room) {
    if (message.isSender().value_or(false)) {
        return S::current()->messageCreatorYou();
    }
    // The ledger's member list is the one the family controller reads too.
    if (const auto creator = getCreator(message, room); creator && creator->name()) {
        return *creator->name();
    }
    const auto& creator = message.creator();
    // Without a usable name the label is followed directly by the member id, such as 42, or by
    // "null" when there is no author or no id.
    const QString id = creator && creator->memberId() ? QString::number(*creator->memberId()) : QStringLiteral("null");
    return S::current()->messageCreatorMember() + id;
}

std::optional<QString> ChatMessageItemExtension::toText(const ChatMessageItem& message, const ChatRoomInfo* room,
                                                        const std::optional<QList<ChatMember>>& chatMembers,
                                                        bool hasTime, bool showStatusDetail, bool withSign) {
    // Without a type there is no way to choose a text, even if the message holds one.
    if (!message.messageType()) {
        return std::nullopt;
    }
    const ChatMessageType type = *message.messageType();
    switch (type) {
        case ChatMessageType::text:
            return message.text();
        case ChatMessageType::charge:
            if (!message.chargeItem()) {
                return std::nullopt;
            }
            // hasTime, withSign and chatMembers matter for this type alone.
            return ChatMessageChargeItemExtension::toText(*message.chargeItem(), chatMembers, room, hasTime, withSign);
        case ChatMessageType::statusMessageUpdate: {
            QString text = *fixedTypeText(type);
            if (showStatusDetail) {
                // A notice without an accounting item still gets its detail part, with an empty
                // string passed to quotedText.
                const auto charge = updateChargeItem(message);
                text += QLatin1Char(' ') +
                        quotedText(charge ? ChatMessageChargeItemExtension::getShortText(*charge, room) : QString());
            }
            return text;
        }
        default:
            // Media and the remaining status types take their table text; a type without an entry
            // yields none.
            return fixedTypeText(type);
    }
}
