#pragma once

#include "common/utils/convert/json_depth.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string_view>

// A quicker reader of the JSON text the application stores itself (cached rooms and messages) into
// the same ordered JSON value parseJsonExact gives: numbers (one a double does not carry as an exact
// number), strings, key order and a repeated key (last value, first place) come out alike. It
// handles well-formed UTF-8 JSON in one pass with exactly sized objects and arrays; for anything
// else (a syntax error, invalid UTF-8, a lone surrogate escape, a number out of range) it gives
// nothing, and the caller parses with parseJsonExact, whose errors and results stand. Text nested
// deeper than `maxDepth` is left to the caller too, which then refuses it before any recursive parse.
class JsonFastParser {
public:
    using Json = nlohmann::ordered_json;

    static std::optional<Json> parse(std::string_view text, int maxDepth = kMaxJsonDepth);

    // Reads text of the form {"<key>": [e1, e2, ...]} (white space aside, nothing else), handing each
    // element to `each` as soon as it is read, so a long list never exists whole as JSON. False when
    // the text has another form or cannot be read here, or when `each` answers false; the caller
    // then reads the text the ordinary way. `maxDepth` counts from the elements.
    static bool forEachListElement(std::string_view text, std::string_view key,
                                   const std::function<bool(Json&&)>& each, int maxDepth = kMaxJsonDepth - 2);
};
