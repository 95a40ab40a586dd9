/*
 * Holds a list as a shared pointer to a constant vector, so copying a list shares its elements,
 * and pairs it with a builder for making changed lists. To change a list, toBuilder() or rebuild()
 * starts a builder from it, the builder is edited, and build() gives a new list while the old one
 * keeps its elements. Each builder method that edits elements calls _touch() before it uses
 * _items.
 */
#pragma once

#include "common/utils/data_model/collection_builder.h"

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

template <class T>
class ListBuilder;

// An immutable list shared by handle: copying it copies a pointer. Records hold their list fields
// as these, so a list taken from a record can be kept without copying its elements.
template <class T>
class ImmutableList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using Builder = ListBuilder<T>;

    ImmutableList() = default;
    // Empty input stores a null pointer, as the default constructor does, so separately made empty
    // lists count as the same instance.
    ImmutableList(std::initializer_list<T> items)
        : _items(items.size() ? std::make_shared<const std::vector<T>>(items) : nullptr) {}
    explicit ImmutableList(std::vector<T> items)
        : _items(items.empty() ? nullptr : std::make_shared<const std::vector<T>>(std::move(items))) {}

    qsizetype size() const { return _items ? qsizetype(_items->size()) : 0; }
    bool isEmpty() const { return !_items || _items->empty(); }
    const T& at(qsizetype index) const { return _items->at(std::size_t(index)); }
    // Unchecked: index must lie in 0..size()-1, which also rules out an empty list, whose pointer
    // is null.
    const T& operator[](qsizetype index) const { return (*_items)[std::size_t(index)]; }
    const T& first() const { return _items->front(); }
    const T& last() const { return _items->back(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const std::vector<T>& items() const { return _items ? *_items : _empty(); }

    // Scans from the front with T's ==, so a repeated value gives its first position: 7 in [4, 7,
    // 7] gives 1.
    qsizetype indexOf(const T& value) const {
        const auto& v = items();
        const auto it = std::find(v.begin(), v.end(), value);
        return it == v.end() ? -1 : qsizetype(it - v.begin());
    }
    bool contains(const T& value) const { return indexOf(value) >= 0; }

    ListBuilder<T> toBuilder() const { return ListBuilder<T>(*this); }
    ImmutableList rebuild(const std::function<void(ListBuilder<T>&)>& updates) const {
        ListBuilder<T> builder(*this);
        updates(builder);
        return builder.build();
    }

    // Both lists share their storage (the same list, not merely equal ones).
    bool isSameInstance(const ImmutableList& other) const { return _items == other._items; }
    // Shared storage settles it without comparing elements. A list holding NaN therefore equals
    // its own copy, but not a list built separately from the same values.
    bool operator==(const ImmutableList& other) const {
        return _items == other._items || items() == other.items();
    }

private:
    // One static vector per T, so begin() and end() of an empty list come from the same container
    // and can be compared.
    static const std::vector<T>& _empty() {
        static const std::vector<T> empty;
        return empty;
    }

    std::shared_ptr<const std::vector<T>> _items;
};

// Builder of an ImmutableList (see CollectionBuilder for what it shares with MapBuilder).
template <class T>
class ListBuilder : public CollectionBuilder<ListBuilder<T>, ImmutableList<T>, T> {
    using Base = CollectionBuilder<ListBuilder<T>, ImmutableList<T>, T>;

public:
    using Base::operator=;
    ListBuilder() = default;
    explicit ListBuilder(ImmutableList<T> source) : Base(std::move(source)) {}

    ListBuilder& operator=(std::initializer_list<T> items) { return this->replace(ImmutableList<T>(items)); }

    // Reads from the source list while there is one, without calling _touch().
    const T& at(qsizetype index) const {
        return this->_hasSource ? this->_source.at(index) : this->_items.at(std::size_t(index));
    }
    ListBuilder& add(T value) {
        this->_touch();
        this->_items.push_back(std::move(value));
        return *this;
    }
    // The range must not be this builder's own items(), since inserting may move the elements
    // being read.
    template <class Range>
    ListBuilder& addAll(const Range& values) {
        this->_touch();
        this->_items.insert(this->_items.end(), std::begin(values), std::end(values));
        return *this;
    }
    // An index equal to the size appends; inserting x at 1 in [a, b] gives [a, x, b].
    ListBuilder& insert(qsizetype index, T value) {
        this->_touch();
        this->_items.insert(this->_items.begin() + index, std::move(value));
        return *this;
    }
    ListBuilder& removeAt(qsizetype index) {
        this->_touch();
        this->_items.erase(this->_items.begin() + index);
        return *this;
    }
    template <class Test>
    ListBuilder& removeWhere(Test test) {
        this->_touch();
        std::erase_if(this->_items, test);
        return *this;
    }
    // The reference lasts only until a change that moves or removes elements.
    T& operator[](qsizetype index) {
        this->_touch();
        return this->_items[std::size_t(index)];
    }
    // The elements, for changes the methods above do not cover (sorting, for one).
    std::vector<T>& items() {
        this->_touch();
        return this->_items;
    }
};
