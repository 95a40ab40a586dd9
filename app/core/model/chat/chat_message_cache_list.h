#pragma once

#include "app/core/model/chat/chat_message_item.h"

#include <optional>
#include <string_view>

// A room's message cache as stored in its box: the cached messages, oldest first, and the sync
// position when they were written: the message id up to which the server's complete answers had
// brought the room (none before its first complete answer, 0 when that answer held nothing) and the
// low end of the stretch known whole. `syncedMsgId` is what an earlier version kept instead (0 both
// for a room never complete and one complete up to 0, so it is only read, never written).
#define CHAT_MESSAGE_CACHE_LIST_FIELDS(F)              \
    F(ImmutableList<ChatMessageItem>, list, optional) \
    F(qint64, syncedMsgId, optional)                  \
    F(qint64, completeUpTo, optional)                 \
    F(qint64, wholeFrom, optional)
QB_RECORD(ChatMessageCacheList, CHAT_MESSAGE_CACHE_LIST_FIELDS)

// Reads a cache from its stored text straight into the messages, without a JSON value of the whole
// document or of any one message in between. Nothing when the text is not a cache this program
// wrote (malformed, a message that does not read, a repeated key); the record's own reader then
// reads it (and reports what failed).
std::optional<ChatMessageCacheList> readChatMessageCacheList(std::string_view storedText);
