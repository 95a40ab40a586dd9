/*
 * Implements the accounting item record and the step that prepares its location for reading. A
 * latitude of "31.5" becomes the number 31.5, and one that does not parse is dropped without
 * losing the rest of the location.
 */
#include "app/core/model/chat_server/chat_response_send_accouting_item.h"

#include "common/utils/money/money.h"

QB_RECORD_IMPL(ChatResponseSendAccoutingItem, CHAT_RESPONSE_SEND_ACCOUTING_ITEM_FIELDS)

nlohmann::ordered_json ChatResponseSendAccoutingItemJson::location(const nlohmann::ordered_json& value) {
    if (!value.is_object()) {
        return value;  // the reader reports the wrong kind
    }
    nlohmann::ordered_json result = value;
    for (const char* key : {"latitude", "longitude", "altitude"}) {
        const auto it = result.find(key);
        if (it == result.end() || !it->is_string()) {
            continue;
        }
        // `text` refers into the JSON value, so it must not be used once that value is overwritten
        // or erased below.
        const std::string& text = it->get_ref<const std::string&>();
        const auto number = Decimal::parse(std::string_view(text));
        if (number) {
            *it = number->toDouble();
        } else {
            result.erase(key);
        }
    }
    return result;
}
