#pragma once

// JSON numbers that no double carries, kept exactly.
//
// nlohmann's JSON value holds every number with a fraction as a double, so 99999999999999.99 (sixteen
// significant digits) would read, store and send as 99999999999999.98. Such a number is held in the
// JSON value as an exact number instead: a string made of a marker and the number's text. The marker
// holds a token drawn at random for each run, so no text a user or a server wrote is ever taken for
// a number. dumpJson writes an exact number back as the bare JSON number it came from; parseJsonExact
// and JsonTextReader give it for a number whose text a double does not carry. Every other number
// stays as nlohmann keeps it, and is written as before.
//
//     Json body = {{"money", exactJsonNumber("99999999999999.99")}};
//     dumpJson(body);                          // {"money":99999999999999.99}
//     jsonDecimal(parseJsonExact(text)["money"]);  // 99999999999999.99, exactly

#include "common/utils/money/money.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// An exact number of the JSON number text `text` (as the JSON grammar writes it; not checked here).
nlohmann::ordered_json exactJsonNumber(std::string_view text);

// The number text of an exact number; none for any other value.
std::optional<std::string_view> exactNumberText(const nlohmann::ordered_json& json);

// Whether the value is a JSON number or an exact number.
bool isJsonNumber(const nlohmann::ordered_json& json);

// The decimal of a JSON number or an exact number: integers exactly, an exact number as its text
// shows, a double as its shortest text (0.1 is 0.1). None for any other value.
std::optional<Decimal> jsonDecimal(const nlohmann::ordered_json& json);

// The nearest double of a JSON number or an exact number; none for any other value.
std::optional<double> jsonDouble(const nlohmann::ordered_json& json);

// Whether the number text `text`, read as the double `value`, needs the exact form: a decimal text
// with a fraction (no exponent, at most Decimal::kMaxScale decimals) whose value differs from the
// shortest text of that double. 12.5, 0.1, 1e300 and whole numbers do not; 99999999999999.99 does.
bool needsExactNumber(std::string_view text, double value);

// The JSON value of the number text `text` that nlohmann reads as the double `value`: that double, or
// the exact number when the double does not carry the text.
nlohmann::ordered_json jsonRealNumber(std::string_view text, double value);

// The decimal of the number text `text` read as the double `value`: the text's own digits when the
// double does not carry them, else the decimal of the double's shortest text.
std::optional<Decimal> decimalOfRealNumber(std::string_view text, double value);

// Compact JSON text, each exact number written as the bare number. Invalid UTF-8 in a string is
// replaced, or throws with `strict`.
std::string dumpJson(const nlohmann::ordered_json& json,
                     nlohmann::ordered_json::error_handler_t invalidUtf8 =
                         nlohmann::ordered_json::error_handler_t::replace);

// Parses JSON text as nlohmann does, keeping a number a double does not carry as an exact number.
// Text that does not parse gives a discarded value, or throws nlohmann's parse error when
// `throwOnError`. The caller keeps to kMaxJsonDepth first.
nlohmann::ordered_json parseJsonExact(std::string_view text, bool throwOnError = false);
