#pragma once

#include "app/core/model/chat_server/chat_response_send.h"

// One ledger's part of the message-list reply: its messages and its current totals.
#define CHAT_RESPONSE_LIST_FIELDS(F)                                \
    F(qint64, familyId, required)                                   \
    F(ChargeOverviewResponseStatistics, familyStatistics, optional) \
    F(ChargeOverviewStatisticsMap, familyStatisticsMap, optional)   \
    F(ImmutableList<ChatResponseSend>, messageVOList, optional)
QB_RECORD(ChatResponseList, CHAT_RESPONSE_LIST_FIELDS)
