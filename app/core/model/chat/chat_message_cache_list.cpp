#include "app/core/model/chat/chat_message_cache_list.h"

#include "common/utils/convert/json_fast_parser.h"

#include <exception>
#include <vector>

QB_RECORD_IMPL(ChatMessageCacheList, CHAT_MESSAGE_CACHE_LIST_FIELDS)

std::optional<ChatMessageCacheList> readChatMessageCacheList(std::string_view storedText) {
    std::vector<ChatMessageItem> items;
    const bool read = JsonFastParser::forEachListElement(
        storedText, "list", [&items](JsonFastParser::Json&& message) {
            if (!message.is_object()) {
                return false;
            }
            try {
                items.push_back(ChatMessageItem::fromMap(message));
            } catch (const std::exception&) {
                return false;  // the record's own reader reads it again and reports it
            }
            return true;
        });
    if (!read) {
        return std::nullopt;
    }
    ImmutableList<ChatMessageItem> list(std::move(items));
    return ChatMessageCacheList([&list](ChatMessageCacheListBuilder& b) { b.list() = list; });
}
