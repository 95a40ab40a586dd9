#pragma once

#include "common/utils/data_model/codec_serializer.h"
#include "common/utils/data_model/record.h"

#include <QHash>
#include <QString>

#include <optional>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

// The registry of JSON readers and writers by type: records, enumerations written by name, and the
// lists and maps answers are read into. Code that reads JSON generically (the HTTP envelope, the
// key-value boxes) looks types up here; a type that was never registered gives no serializer.
// Every entry is a serializer object that lives for the whole run.
class SerializerRegistry {
public:
    // Starts with the plain kinds: text, integer, real, decimal, boolean and date-time.
    SerializerRegistry();

    // Registering a type again replaces its entry.
    void add(const Serializer& serializer);
    template <record_detail::IsRecord R>
    void addRecord() {
        add(R::serializer());
    }
    template <record_detail::HasEnumNames E>
    void addEnum() {
        static const CodecSerializer<E> instance;
        add(instance);
    }
    // The builder factory of ImmutableList<E>, and the serializer of such a list read as a whole value.
    template <class E>
    void addListFactory() {
        static const CodecSerializer<ImmutableList<E>> instance;
        add(instance);
        _factories.insert(typeid(ImmutableList<E>));
    }
    // The same for ImmutableMap<V>.
    template <class V>
    void addMapFactory() {
        static const CodecSerializer<ImmutableMap<V>> instance;
        add(instance);
        _factories.insert(typeid(ImmutableMap<V>));
    }

    const Serializer* find(std::type_index type) const;
    const Serializer* findByWireName(const QString& wireName) const;
    template <class T>
    const TypedSerializer<T>* find() const {
        return static_cast<const TypedSerializer<T>*>(find(typeid(T)));
    }
    template <class T>
    bool contains() const {
        return find(typeid(T)) != nullptr;
    }

    // Through the registered serializer of T; a RecordArgumentError when T is not registered.
    template <class T>
    nlohmann::ordered_json serialize(const T& value) const {
        return _require<T>().serialize(value);
    }
    template <class T>
    T deserialize(const nlohmann::ordered_json& json) const {
        return _require<T>().deserialize(json);
    }

    // An empty builder of the list or map type C, when its factory is registered.
    template <class C>
    bool hasBuilderFactory() const {
        return _factories.contains(typeid(C));
    }
    template <class C>
    std::optional<typename C::Builder> newBuilder() const {
        if (!hasBuilderFactory<C>()) {
            return std::nullopt;
        }
        return typename C::Builder();
    }

private:
    template <class T>
    const TypedSerializer<T>& _require() const {
        const auto* serializer = find<T>();
        if (!serializer) {
            _throwMissing(typeid(T));
        }
        return *serializer;
    }
    [[noreturn]] static void _throwMissing(std::type_index type);

    std::unordered_map<std::type_index, const Serializer*> _byType;
    QHash<QString, const Serializer*> _byWireName;
    std::unordered_set<std::type_index> _factories;
};
