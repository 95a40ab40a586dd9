#pragma once

#include "common/utils/data_model/collection_builder.h"

#include <algorithm>

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

template <class V>
class MapBuilder;

// An immutable map from text keys, shared by handle, that keeps its keys in insertion order (the
// order its JSON object is written in). Lookups scan the entries: the maps records hold are small.
// A map whose values may be null is an ImmutableMap<std::optional<V>>.
template <class V>
class ImmutableMap {
public:
    using Entry = std::pair<QString, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;
    using Builder = MapBuilder<V>;

    ImmutableMap() = default;
    // A key given twice keeps its first position and its last value.
    ImmutableMap(std::initializer_list<Entry> entries);

    qsizetype size() const { return _entries ? qsizetype(_entries->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const std::vector<Entry>& items() const { return _entries ? *_entries : _empty(); }

    // The value of `key`, or nullptr when the map has no such key.
    const V* value(const QString& key) const {
        for (const auto& entry : items()) {
            if (entry.first == key) {
                return &entry.second;
            }
        }
        return nullptr;
    }
    bool contains(const QString& key) const { return value(key) != nullptr; }
    std::vector<QString> keys() const {
        std::vector<QString> result;
        result.reserve(items().size());
        for (const auto& entry : items()) {
            result.push_back(entry.first);
        }
        return result;
    }

    MapBuilder<V> toBuilder() const { return MapBuilder<V>(*this); }
    ImmutableMap rebuild(const std::function<void(MapBuilder<V>&)>& updates) const {
        MapBuilder<V> builder(*this);
        updates(builder);
        return builder.build();
    }

    bool isSameInstance(const ImmutableMap& other) const { return _entries == other._entries; }
    // Key by key, whatever the order.
    bool operator==(const ImmutableMap& other) const {
        if (_entries == other._entries) {
            return true;
        }
        if (size() != other.size()) {
            return false;
        }
        for (const auto& entry : items()) {
            const V* theirs = other.value(entry.first);
            if (!theirs || !(*theirs == entry.second)) {
                return false;
            }
        }
        return true;
    }

private:
    friend class CollectionBuilder<MapBuilder<V>, ImmutableMap<V>, Entry>;
    explicit ImmutableMap(std::vector<Entry> entries)
        : _entries(entries.empty() ? nullptr : std::make_shared<const std::vector<Entry>>(std::move(entries))) {}
    static const std::vector<Entry>& _empty() {
        static const std::vector<Entry> empty;
        return empty;
    }

    std::shared_ptr<const std::vector<Entry>> _entries;
};

// Builder of an ImmutableMap (see CollectionBuilder for what it shares with ListBuilder).
template <class V>
class MapBuilder : public CollectionBuilder<MapBuilder<V>, ImmutableMap<V>, std::pair<QString, V>> {
    using Base = CollectionBuilder<MapBuilder<V>, ImmutableMap<V>, std::pair<QString, V>>;

public:
    using Entry = std::pair<QString, V>;
    using Base::operator=;
    MapBuilder() = default;
    explicit MapBuilder(ImmutableMap<V> source) : Base(std::move(source)) {}

    bool contains(const QString& key) const {
        if (this->_hasSource) {
            return this->_source.contains(key);
        }
        return std::any_of(this->_items.begin(), this->_items.end(), [&](const Entry& e) { return e.first == key; });
    }
    // The value of `key` for changing in place, or nullptr.
    V* value(const QString& key) {
        this->_touch();
        const auto it = _find(key);
        return it == this->_items.end() ? nullptr : &it->second;
    }
    // Sets the value of `key`; an existing key keeps its position.
    MapBuilder& set(const QString& key, V value) {
        this->_touch();
        const auto it = _find(key);
        if (it == this->_items.end()) {
            this->_items.emplace_back(key, std::move(value));
        } else {
            it->second = std::move(value);
        }
        return *this;
    }
    MapBuilder& remove(const QString& key) {
        this->_touch();
        const auto it = _find(key);
        if (it != this->_items.end()) {
            this->_items.erase(it);
        }
        return *this;
    }

private:
    typename std::vector<Entry>::iterator _find(const QString& key) {
        return std::find_if(this->_items.begin(), this->_items.end(), [&](const Entry& e) { return e.first == key; });
    }
};

template <class V>
ImmutableMap<V>::ImmutableMap(std::initializer_list<Entry> entries) {
    MapBuilder<V> builder;
    for (const auto& entry : entries) {
        builder.set(entry.first, entry.second);
    }
    *this = builder.build();
}
