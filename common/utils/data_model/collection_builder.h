#pragma once

#include "common/utils/data_model/nested_builder_state.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// What ListBuilder and MapBuilder share: made from a collection they copy its items only when first
// changed, and building one untouched gives back that very collection.
template <class Derived, class Collection, class Item>
class CollectionBuilder : public NestedBuilderState {
public:
    Derived& operator=(const Collection& collection) { return replace(collection); }
    Derived& operator=(const std::optional<Collection>& collection) {
        return collection ? replace(*collection) : operator=(std::nullopt);
    }
    // Clears the field that holds this builder: an optional field then builds as absent.
    Derived& operator=(std::nullopt_t) {
        replace(Collection());
        _absent = true;
        return _self();
    }

    Derived& replace(const Collection& collection) {
        _source = collection;
        _hasSource = true;
        _items.clear();
        _absent = false;
        return _self();
    }
    Derived& update(const std::function<void(Derived&)>& updates) {
        if (updates) {
            updates(_self());
        }
        return _self();
    }
    Derived& clear() {
        _source = Collection();
        _hasSource = false;
        _items.clear();
        return _self();
    }

    qsizetype size() const { return _hasSource ? _source.size() : qsizetype(_items.size()); }
    bool isEmpty() const { return size() == 0; }

    Collection build() {
        if (!_hasSource) {
            _source = Collection(std::move(_items));
            _items.clear();
            _hasSource = true;
        }
        return _source;
    }

protected:
    CollectionBuilder() = default;
    explicit CollectionBuilder(Collection source) : _source(std::move(source)), _hasSource(true) {}

    void _touch() {
        if (_hasSource) {
            _items = _source.items();
            _source = Collection();
            _hasSource = false;
        }
    }
    Derived& _self() { return static_cast<Derived&>(*this); }

    Collection _source;
    bool _hasSource = false;
    std::vector<Item> _items;
};
