#pragma once

#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat_server/chat_response_send_accouting_item.h"

#include <QDateTime>

class ChatRoomInfo;

// The server's accounting item read as the client's charge.
class ChatResponseSendAccoutingItemExtension {
public:
    // The UTC+8 wall clock of "itemDate" (a value in the +08:00 zone); invalid when unset or not a time.
    static QDateTime charge8Time(const ChatResponseSendAccoutingItem& item);
    // The kind of `type`; none when unset or not a kind's index.
    static ChargeKind chargeKind(const ChatResponseSendAccoutingItem& item);
    static QString chargeKindText(const ChatResponseSendAccoutingItem& item);
    static QString getCategoryName(const ChatResponseSendAccoutingItem& item, const ChatRoomInfo* room);
    // Kind, category and unsigned amount in one line ("-" for a missing amount).
    static QString getShortText(const ChatResponseSendAccoutingItem& item, const ChatRoomInfo* room);
    // The client's charge: media from the stored pictures and videos, the time from UTC+8 (now
    // when there is none), 0 for a missing amount. It never asks the send queue for a location.
    static ChatMessageChargeItem toChargeItem(const ChatResponseSendAccoutingItem& item);
};
