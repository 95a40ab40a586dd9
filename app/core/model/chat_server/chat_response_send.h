#pragma once

#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/model/chat_server/chat_response_send_accouting_item.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "common/utils/data_model/record.h"
#include "common/utils/data_model/record_ref.h"

class ChatResponseSend;

// The payload of a server message: the text, the charge, or the status information, by type. A
// charge-changed notice carries the changed message in `updateMessage`.
#define CHAT_RESPONSE_SEND_LOAD_DATA_FIELDS(F)                                \
    F(QString, text, optional)                                                \
    F(ChatResponseSendAccoutingItem, accountingItem, optional)                \
    F(ChargeOverviewResponseStatistics, familyStatistics, optional)           \
    F(ChargeOverviewStatisticsMap, familyStatisticsMap, optional)             \
    F(ChatResponseLoadStatusDelete, deleteMessage, optional)                  \
    F(ChatResponseLoadStatusFamilyChanged, familyDetailChange, optional)      \
    F(ChatResponseLoadStatusCategoryChanged, familyCategoryChange, optional)  \
    F(RecordRef<ChatResponseSend>, updateMessage, optional)
QB_RECORD(ChatResponseSendLoadData, CHAT_RESPONSE_SEND_LOAD_DATA_FIELDS)

// A chat message as the server returns it. Times are UTC+8 wall-clock texts "yyyy/MM/dd HH:mm:ss";
// `loadDataType` is the ChatMessageType index; `updates` is the message's change log, each entry a
// server message whose payload's `updateMessage` holds the changed message. Its text form is one log
// line, "[msgId][serverDate] familyId.memId: type, text", each missing value printed as null.
#define CHAT_RESPONSE_SEND_FIELDS(F)                                \
    F(QString, dbId, optional, jsonKey("id"))                       \
    F(QString, guid, optional)                                      \
    F(qint64, serverStatus, optional, jsonKey("status"))            \
    F(QString, server8DateText, optional, jsonKey("serverDate"))    \
    F(QString, client8DateText, optional, jsonKey("clientDate"))    \
    F(qint64, clientTimezone, optional)                             \
    F(qint64, msgId, optional)                                      \
    F(bool, read, optional)                                         \
    F(qint64, familyId, optional)                                   \
    F(qint64, memId, optional)                                      \
    F(QString, add8TimeText, optional, jsonKey("addTime"))          \
    F(QString, update8TimeText, optional, jsonKey("updateTime"))    \
    F(qint64, version, optional)                                    \
    F(qint64, loadDataType, optional)                               \
    F(ChatResponseSendLoadData, loadData, optional)                 \
    F(ImmutableList<ChatResponseSend>, updates, optional)
QB_RECORD(ChatResponseSend, CHAT_RESPONSE_SEND_FIELDS)

// The type of `loadDataType` when it is a type's index; else charge with an accounting item, text
// with a text; else none.
std::optional<ChatMessageType> chatResponseSendType(const ChatResponseSend& message);
