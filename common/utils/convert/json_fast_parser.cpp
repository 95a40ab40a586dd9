#include "common/utils/convert/json_fast_parser.h"

#include "common/utils/convert/json_text_reader.h"

std::optional<JsonFastParser::Json> JsonFastParser::parse(std::string_view text, int maxDepth) {
    Json out;
    JsonTextReader reader(text, maxDepth);
    if (!reader.readValue(out) || !reader.finish()) {
        return std::nullopt;
    }
    return out;
}

bool JsonFastParser::forEachListElement(std::string_view text, std::string_view key,
                                        const std::function<bool(Json&&)>& each, int maxDepth) {
    // The object and the list take two levels before the elements.
    JsonTextReader reader(text, maxDepth + 2);
    std::string_view name;
    if (!reader.enterObject() || !reader.nextMember(name) || name != key ||
        reader.peek() != JsonTextReader::Kind::array || !reader.enterArray()) {
        return false;
    }
    while (reader.nextElement()) {
        Json element;
        if (!reader.readValue(element) || !each(std::move(element))) {
            return false;
        }
    }
    // Nothing after the list but the end of the object.
    return !reader.failed() && !reader.nextMember(name) && reader.finish();
}
