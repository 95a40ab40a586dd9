#include "common/utils/storage/storage_value.h"

#include "common/utils/convert/value_convert.h"

#include <stdexcept>

StorageValue::StorageValue(Json json) {
    if (!json.is_null()) {
        _json = std::make_shared<const Json>(std::move(json));
    }
}

StorageValue::StorageValue(const QString& text) : StorageValue(Json(text.toStdString())) {}

StorageValue::StorageValue(const char* text) : StorageValue(Json(std::string(text ? text : ""))) {}

StorageValue::StorageValue(bool value) : StorageValue(Json(value)) {}

StorageValue::StorageValue(int value) : StorageValue(Json(value)) {}

StorageValue::StorageValue(qint64 value) : StorageValue(Json(static_cast<std::int64_t>(value))) {}

StorageValue::StorageValue(double value) : StorageValue(Json(value)) {}

bool StorageValue::isNull() const {
    return !_object && !_json;
}

const StorageValue::Json& StorageValue::json() const {
    static const Json null;
    if (_object) {
        if (!_object->encoded) {
            _object->encoded = _object->encode();
        }
        return *_object->encoded;
    }
    return _json ? *_json : null;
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
    if (j.is_number_integer()) {
        return j.get<std::int64_t>();
    }
    return std::nullopt;
}

std::optional<double> StorageValue::toReal() const {
    const Json& j = json();
    if (!j.is_number()) {
        return std::nullopt;
    }
    return j.get<double>();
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
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        throw std::runtime_error("a record gave a JSON text that does not parse");
    }
    return parsed;
}
