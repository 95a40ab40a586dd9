#pragma once

#include "common/utils/data_model/record.h"

// The unread bookkeeping of one ledger's room: the highest message id seen, how far the user has
// read, and the unread messages counted since. Readers take an unset field as 0, except
// `firstNewMsgId`, whose absence means no unread message is counted.
#define CHAT_ROOM_COUNTER_FIELDS(F)     \
    F(qint64, maxMsgId, optional)       \
    F(qint64, readMsgId, optional)      \
    F(qint64, firstNewMsgId, optional)  \
    F(qint64, lastNewMsgId, optional)   \
    F(qint64, newMsgCount, optional)
QB_RECORD(ChatRoomCounter, CHAT_ROOM_COUNTER_FIELDS)
