#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

// A map that keeps at most `capacity` entries and drops the one used longest ago. Reading an entry
// makes it the most recently used; `peek` reads without that.
template <typename K, typename V>
class LruCache {
public:
    explicit LruCache(std::size_t capacity) : _capacity(capacity) {}

    std::optional<V> get(const K& key) {
        auto it = _index.find(key);
        if (it == _index.end()) {
            return std::nullopt;
        }
        _order.splice(_order.begin(), _order, it->second);
        return it->second->second;
    }

    const V* peek(const K& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &it->second->second;
    }

    void put(const K& key, V value) {
        auto it = _index.find(key);
        if (it != _index.end()) {
            it->second->second = std::move(value);
            _order.splice(_order.begin(), _order, it->second);
            return;
        }
        _order.emplace_front(key, std::move(value));
        _index.emplace(key, _order.begin());
        if (_order.size() > _capacity) {
            _index.erase(_order.back().first);
            _order.pop_back();
        }
    }

    std::size_t size() const { return _order.size(); }
    void clear() {
        _order.clear();
        _index.clear();
    }

private:
    std::size_t _capacity;
    std::list<std::pair<K, V>> _order;
    std::unordered_map<K, typename std::list<std::pair<K, V>>::iterator> _index;
};
