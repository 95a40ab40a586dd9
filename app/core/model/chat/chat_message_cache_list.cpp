/*
 * Reads a stored message cache from its text through the record's own text parser.
 */
#include "app/core/model/chat/chat_message_cache_list.h"

QB_RECORD_IMPL(ChatMessageCacheList, CHAT_MESSAGE_CACHE_LIST_FIELDS)

std::optional<ChatMessageCacheList> readChatMessageCacheList(std::string_view storedText) {
    return ChatMessageCacheList::fromJsonText(storedText);
}
