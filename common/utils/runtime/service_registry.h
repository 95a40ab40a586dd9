#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

// Process-wide registry of long-lived services (API classes, controllers, the theme), found by type.
// The application registers them in a fixed order so that a constructor can find the ones made
// before it.
class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    // Registers `service` under T, replacing a non-permanent earlier one. A permanent entry survives
    // `remove` and `reset` unless forced.
    template <typename T>
    std::shared_ptr<T> put(std::shared_ptr<T> service, bool permanent = false) {
        putErased(typeid(T), std::static_pointer_cast<void>(service), permanent);
        return service;
    }

    // The service registered under T, or nullptr.
    template <typename T>
    T* find() const {
        return static_cast<T*>(findErased(typeid(T)).get());
    }

    template <typename T>
    std::shared_ptr<T> findShared() const {
        return std::static_pointer_cast<T>(findErased(typeid(T)));
    }

    template <typename T>
    bool isRegistered() const {
        return findErased(typeid(T)) != nullptr;
    }

    // Removes the entry for T; a permanent one only when forced. Gives whether it was removed.
    template <typename T>
    bool remove(bool force = false) {
        return removeErased(typeid(T), force);
    }

    // Drops every entry (tests); permanent ones only when forced.
    void reset(bool force = true);

private:
    struct Entry {
        std::shared_ptr<void> service;
        bool permanent = false;
    };
    void putErased(std::type_index type, std::shared_ptr<void> service, bool permanent);
    std::shared_ptr<void> findErased(std::type_index type) const;
    bool removeErased(std::type_index type, bool force);

    std::unordered_map<std::type_index, Entry> _entries;
};
