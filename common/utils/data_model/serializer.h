#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <typeindex>
#include <typeinfo>

// A JSON reader and writer of one type, as the registry holds it. The wire name is the type's name
// (a record's or an enumeration's class name).
class Serializer {
public:
    virtual ~Serializer() = default;
    virtual std::type_index type() const = 0;
    virtual QString wireName() const = 0;
};

template <class T>
class TypedSerializer : public Serializer {
public:
    std::type_index type() const override { return typeid(T); }
    // Raises RecordError when the value cannot be written (a date-time not in UTC).
    virtual nlohmann::ordered_json serialize(const T& value) const = 0;
    // Raises DeserializationError when the JSON does not fit.
    virtual T deserialize(const nlohmann::ordered_json& json) const = 0;
};
