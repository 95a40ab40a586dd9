#pragma once

#include "app/core/model/chat/chat_message_item.h"

#include <optional>
#include <string_view>

// A room's message cache as stored in its box: the cached messages, oldest first.
#define CHAT_MESSAGE_CACHE_LIST_FIELDS(F) F(ImmutableList<ChatMessageItem>, list, optional)
QB_RECORD(ChatMessageCacheList, CHAT_MESSAGE_CACHE_LIST_FIELDS)

// Reads a cache from its stored text message by message, each parsed and built while the next waits,
// so ten thousand messages never stand as one JSON document. Nothing when the text has another form
// or a message does not read; the record's own reader then reads it (and reports what failed).
std::optional<ChatMessageCacheList> readChatMessageCacheList(std::string_view storedText);
