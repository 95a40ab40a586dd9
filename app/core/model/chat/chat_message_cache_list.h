#pragma once

#include "app/core/model/chat/chat_message_item.h"

#include <optional>
#include <string_view>

// A room's message cache as stored in its box: the cached messages, oldest first, and the message id
// up to which the server's complete answers had brought the room when they were written (none in a
// cache of an older version).
#define CHAT_MESSAGE_CACHE_LIST_FIELDS(F)          \
    F(ImmutableList<ChatMessageItem>, list, optional) \
    F(qint64, syncedMsgId, optional)
QB_RECORD(ChatMessageCacheList, CHAT_MESSAGE_CACHE_LIST_FIELDS)

// Reads a cache from its stored text straight into the messages, without a JSON value of the whole
// document or of any one message in between. Nothing when the text is not a cache this program
// wrote (malformed, a message that does not read, a repeated key); the record's own reader then
// reads it (and reports what failed).
std::optional<ChatMessageCacheList> readChatMessageCacheList(std::string_view storedText);
