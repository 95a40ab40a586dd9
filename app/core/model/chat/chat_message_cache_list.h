#pragma once

#include "app/core/model/chat/chat_message_item.h"

// A room's message cache as stored in its box: the cached messages, oldest first.
#define CHAT_MESSAGE_CACHE_LIST_FIELDS(F) F(ImmutableList<ChatMessageItem>, list, optional)
QB_RECORD(ChatMessageCacheList, CHAT_MESSAGE_CACHE_LIST_FIELDS)
