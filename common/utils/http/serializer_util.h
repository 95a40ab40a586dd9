#pragma once

#include "common/utils/convert/value_convert.h"
#include "common/utils/data_model/immutable_list.h"
#include "common/utils/data_model/immutable_map.h"
#include "common/utils/data_model/serializer_registry.h"
#include "common/utils/logger/log.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

// The record serializer registry as the response envelope reads payloads through it, with the list of
// record types answers may be read into. Its slot is the ServiceRegistry entry for SerializerUtil; the
// shell fills it once at start, and a later attempt leaves the first holder in place.
class SerializerUtil {
public:
    SerializerUtil(std::shared_ptr<const SerializerRegistry> serializers, QList<std::type_index> types);

    const SerializerRegistry& serializers() const { return *_serializers; }
    const QList<std::type_index>& types() const { return _types; }

    // Fills the slot when it is empty; gives whether `util` is now the holder.
    static bool install(std::shared_ptr<SerializerUtil> util);
    // The holder, or nullptr while the slot is empty.
    static const SerializerUtil* instance();

private:
    std::shared_ptr<const SerializerRegistry> _serializers;
    QList<std::type_index> _types;
};

namespace serializer_detail {

template <typename T>
struct IsImmutableList : std::false_type {};
template <typename E>
struct IsImmutableList<ImmutableList<E>> : std::true_type {
    using Element = E;
};

template <typename T>
struct IsImmutableMap : std::false_type {};
template <typename V>
struct IsImmutableMap<ImmutableMap<V>> : std::true_type {};

[[noreturn]] void throwNotOfType(const nlohmann::ordered_json& value, const char* wanted);
[[noreturn]] void throwNoRegistry();
// The value's text form: texts as they are, numbers and flags as written, lists "[a, b]", objects
// "{key: value}". Safe at any nesting.
QString textOf(const nlohmann::ordered_json& value);
// Parses server text; raises on bad JSON and on nesting deeper than kMaxJsonDepth.
nlohmann::ordered_json parseServerText(std::string_view text);

template <typename T>
const TypedSerializer<T>* serializerFor() {
    const SerializerUtil* util = SerializerUtil::instance();
    return util ? util->serializers().find<T>() : nullptr;
}

}  // namespace serializer_detail

// The registry's serializer for E applied to `object`; raises when there is none or it does not fit.
template <typename E>
E bvDeserialize(const nlohmann::ordered_json& object) {
    const SerializerUtil* util = SerializerUtil::instance();
    if (!util) {
        serializer_detail::throwNoRegistry();
    }
    return util->serializers().deserialize<E>(object);
}

// Every element of a JSON array through bvDeserialize, in order.
template <typename E>
ImmutableList<E> bvListFromCollection(const nlohmann::ordered_json& collection) {
    if (!collection.is_array()) {
        serializer_detail::throwNotOfType(collection, "List");
    }
    std::vector<E> items;
    items.reserve(collection.size());
    for (const auto& element : collection) {
        items.push_back(bvDeserialize<E>(element));
    }
    return ImmutableList<E>(std::move(items));
}

// Reads a payload value as T:
//  1. null gives an empty result;
//  2. JSON and loose values (QVariant) as they are;
//  3. QString: the value's text form;
//  4. ImmutableList<E>: bvListFromCollection;
//  5. a value that already has T's kind (bool, integer, real) as it is;
//  6. a type the registry serves: an object (or any value for a map type) deserialized, otherwise
//     the value's text form read as JSON and deserialized;
//  anything else raises.
template <typename T>
std::optional<T> bvConvert(const nlohmann::ordered_json& value) {
    using Json = nlohmann::ordered_json;
    if (value.is_null()) {
        return std::nullopt;
    }
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, QVariant>) {
        return looseValueFromJson(value);
    } else if constexpr (std::is_same_v<T, QString>) {
        return serializer_detail::textOf(value);
    } else if constexpr (serializer_detail::IsImmutableList<T>::value) {
        return bvListFromCollection<typename serializer_detail::IsImmutableList<T>::Element>(value);
    } else {
        if constexpr (std::is_same_v<T, bool>) {
            if (value.is_boolean()) {
                return value.get<bool>();
            }
        } else if constexpr (std::is_integral_v<T>) {
            if (value.is_number_integer()) {
                return value.get<T>();
            }
        } else if constexpr (std::is_floating_point_v<T>) {
            if (value.is_number_float()) {
                return value.get<T>();
            }
        }
        if (const TypedSerializer<T>* serializer = serializer_detail::serializerFor<T>()) {
            if (value.is_object() || serializer_detail::IsImmutableMap<T>::value) {
                return serializer->deserialize(value);
            }
            return serializer->deserialize(serializer_detail::parseServerText(serializer_detail::textOf(value).toStdString()));
        }
        serializer_detail::throwNotOfType(value, typeid(T).name());
    }
}

// The JSON object of a record: through the registry's serializer for T; an empty object when the
// record is empty, no serializer fits or writing fails.
template <typename T>
nlohmann::ordered_json bvToMap(const std::optional<T>& record) {
    if (!record) {
        return nlohmann::ordered_json::object();
    }
    const TypedSerializer<T>* serializer = serializer_detail::serializerFor<T>();
    if (!serializer) {
        return nlohmann::ordered_json::object();
    }
    try {
        nlohmann::ordered_json map = serializer->serialize(*record);
        return map.is_object() ? map : nlohmann::ordered_json::object();
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("bvToMap: ") + QString::fromUtf8(error.what()));
        return nlohmann::ordered_json::object();
    }
}

template <typename T>
nlohmann::ordered_json bvToMap(const T& record) {
    return bvToMap<T>(std::optional<T>(record));
}

// A JSON array text read element by element with bvConvert; empty for an empty text, and empty with
// the failure logged when anything does not fit. A null element is left out (and logged), so one
// gap does not lose the rest of the list.
template <typename T>
ImmutableList<T> bvListFromJson(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    try {
        const auto array = serializer_detail::parseServerText(text.toStdString());
        if (!array.is_array()) {
            serializer_detail::throwNotOfType(array, "List");
        }
        std::vector<T> items;
        items.reserve(array.size());
        for (std::size_t index = 0; index < array.size(); ++index) {
            std::optional<T> item = bvConvert<T>(array[index]);
            if (!item) {
                Log::w(QStringLiteral("bvListFromJson: element %1 is null and was left out").arg(index));
                continue;
            }
            items.push_back(std::move(*item));
        }
        return ImmutableList<T>(std::move(items));
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("bvListFromJson: ") + QString::fromUtf8(error.what()));
        return {};
    }
}
