#pragma once

#include "app/core/model/chat_server/chat_response_send.h"

// The payload of every business event of the event stream. Which fields an event uses depends on
// its name; `getsenderDeviceSequence` is spelled as the server spells it.
#define SSE_RESPONSE_MESSAGE_NEW_FIELDS(F)            \
    F(QString, businessType, optional)                \
    F(qint64, familyId, optional)                     \
    F(qint64, senderId, optional)                     \
    F(qint64, msgId, optional)                        \
    F(QString, senderIcon, optional)                  \
    F(QString, senderName, optional)                  \
    F(QString, getsenderDeviceSequence, optional)     \
    F(bool, read, optional)                           \
    F(ChatResponseSend, data, optional)               \
    F(ImmutableList<ChatResponseSend>, batchData, optional)
QB_RECORD(SseResponseMessageNew, SSE_RESPONSE_MESSAGE_NEW_FIELDS)
