#pragma once

#include "common/utils/data_model/field_codec.h"
#include "common/utils/data_model/serializer.h"

#include <string>

namespace record_detail {
// The name a type travels under: "String", "int", "double", "bool", "DateTime", a record's or an
// enumeration's class name, "List<...>", "Map<String, ...>".
template <class T>
std::string wireNameOf() {
    if constexpr (std::is_same_v<T, QString>) {
        return "String";
    } else if constexpr (std::is_same_v<T, qint64>) {
        return "int";
    } else if constexpr (std::is_same_v<T, double>) {
        return "double";
    } else if constexpr (std::is_same_v<T, Decimal>) {
        return "Decimal";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "bool";
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return "DateTime";
    } else if constexpr (IsRecord<T>) {
        return T::recordInfo().name;
    } else if constexpr (std::is_enum_v<T>) {
        return EnumNames<T>::typeName;
    } else if constexpr (requires { typename T::value_type; } &&
                         std::is_same_v<T, std::optional<typename T::value_type>>) {
        return wireNameOf<typename T::value_type>() + "?";
    } else if constexpr (requires { typename T::value_type; } &&
                         std::is_same_v<T, ImmutableList<typename T::value_type>>) {
        return "List<" + wireNameOf<typename T::value_type>() + ">";
    } else {
        return "Map<String, " + wireNameOf<std::remove_cvref_t<decltype(*std::declval<T>().value(QString()))>>() + ">";
    }
}
}  // namespace record_detail

// The serializer of a value that is not a record (a plain value, an enumeration, a list, a map): it
// uses the same conversions as a record field of that type.
template <class T>
class CodecSerializer : public TypedSerializer<T> {
public:
    CodecSerializer() : _wireName(record_detail::wireNameOf<T>()) {}

    QString wireName() const override { return QString::fromStdString(_wireName); }
    nlohmann::ordered_json serialize(const T& value) const override { return record_detail::Codec<T>::write(value); }
    T deserialize(const nlohmann::ordered_json& json) const override {
        try {
            return record_detail::Codec<T>::read(json, _wireName.c_str());
        } catch (const std::exception& error) {
            throw DeserializationError(_wireName.c_str(), error.what());
        }
    }

private:
    std::string _wireName;
};
