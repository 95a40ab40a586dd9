/*
 * Holds one value in up to three forms (JSON, stored text, a record object) and turns the latter
 * two into JSON on demand. The constructors and fromStoredText only fill a shared state. Nearly
 * every reader goes through json(), which decodes once and keeps the result there, so a parse made
 * through one copy serves all the others. Text that cannot be read becomes null with a log line,
 * whereas a record that fails to encode throws to the caller.
 */
#include "common/utils/storage/storage_value.h"

#include "common/utils/convert/json_depth.h"
#include "common/utils/convert/json_exact_number.h"
#include "common/utils/convert/json_fast_parser.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"

#include <optional>
#include <stdexcept>

namespace {
using Json = nlohmann::ordered_json;

const Json& nullJson() {
    static const Json null;
    return null;
}

// Exact numbers are stored as the bare numbers they are.
std::string dumpForStorage(const Json& json) {
    return dumpJson(json);
}
}  // namespace

StorageValue::StorageValue(Json json) {
    // A null leaves the state empty, which isNull() and json() take as null without any
    // allocation.
    if (!json.is_null()) {
        _state = std::make_shared<State>();
        _state->json = std::move(json);
    }
}

StorageValue StorageValue::fromStoredText(std::string_view utf8) {
    StorageValue v;
    v._state = std::make_shared<State>();
    v._state->storedText.assign(utf8.data(), utf8.size());
    v._state->fromText = true;
    return v;
}

std::string StorageValue::storedText() const {
    // Loaded text goes back byte for byte, even after parsing, so text that reads as null is not
    // replaced by "null" when it is stored again.
    if (_state && _state->fromText) {
        return _state->storedText;
    }
    return dumpForStorage(json());
}

StorageValue::StorageValue(const QString& text) : StorageValue(Json(text.toStdString())) {}

// A null pointer becomes the empty string, which is a text value and not null.
StorageValue::StorageValue(const char* text) : StorageValue(Json(std::string(text ? text : ""))) {}

StorageValue::StorageValue(bool value) : StorageValue(Json(value)) {}

StorageValue::StorageValue(int value) : StorageValue(Json(value)) {}

StorageValue::StorageValue(qint64 value) : StorageValue(Json(static_cast<std::int64_t>(value))) {}

StorageValue::StorageValue(double value) : StorageValue(Json(value)) {}

bool StorageValue::isNull() const {
    if (!_state) {
        return true;
    }
    // Stored text is null when it does not parse.
    return _state->fromText && json().is_null();
}

std::optional<std::string_view> StorageValue::unparsedText() const {
    if (!_state || !_state->fromText || _state->json || _state->object) {
        return std::nullopt;
    }
    // The view points into the shared state, so it must not outlive the last copy of this value.
    return std::string_view(_state->storedText);
}

const StorageValue::Json& StorageValue::json() const {
    if (!_state) {
        return nullJson();
    }
    State& state = *_state;
    if (!state.json) {
        // Stored text is our own well-formed JSON: the quick reader takes it, the checks below and
        // nlohmann the rest.
        if (state.object) {
            // If encode() throws, nothing has been assigned yet, and the next call tries again.
            state.json = state.encode();
        } else if (std::optional<Json> fast = JsonFastParser::parse(state.storedText)) {
            state.json = std::move(*fast);
        } else if (!jsonDepthWithin(state.storedText)) {
            Log::e(QStringLiteral("storage: a stored value nests deeper than %1 levels; it reads as null")
                       .arg(kMaxJsonDepth));
            // A null JSON still fills the optional, so the failure is logged once and the text is
            // not parsed again.
            state.json = Json();
        } else {
            Json parsed = parseJsonExact(state.storedText);
            if (parsed.is_discarded()) {
                Log::e(QStringLiteral("storage: a stored value of %1 bytes is not JSON; it reads as null")
                           .arg(state.storedText.size()));
                parsed = Json();
            }
            state.json = std::move(parsed);
        }
    }
    return *state.json;
}

std::optional<QString> StorageValue::toText() const {
    const Json& j = json();
    if (!j.is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(j.get_ref<const std::string&>());
}

std::optional<qint64> StorageValue::toInteger() const {
    const Json& j = json();
    if (j.is_number_unsigned()) {
        return static_cast<qint64>(j.get<std::uint64_t>());
    }
    // Floating-point numbers fail both tests: 5 is an integer, 5.0 gives nothing.
    if (j.is_number_integer()) {
        return j.get<std::int64_t>();
    }
    return std::nullopt;
}

std::optional<double> StorageValue::toReal() const {
    return jsonDouble(json());
}

std::optional<bool> StorageValue::toBool() const {
    const Json& j = json();
    if (!j.is_boolean()) {
        return std::nullopt;
    }
    return j.get<bool>();
}

QVariant StorageValue::toVariant() const {
    return looseValueFromJson(json());
}

StorageValue::Json StorageValue::parseRecordText(const QString& text) {
    return parseRecordText(text.toStdString());
}

StorageValue::Json StorageValue::parseRecordText(const std::string& text) {
    Json parsed = parseJsonExact(text);
    // Unlike unreadable stored text, this is an error of the record in the running program, so it
    // leaves json() or storedText() as an exception.
    if (parsed.is_discarded()) {
        throw std::runtime_error("a record gave a JSON text that does not parse");
    }
    return parsed;
}
