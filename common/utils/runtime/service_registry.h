#pragma once

#include <memory>
#include <typeindex>
#include <type_traits>
#include <unordered_map>
#include <utility>

// Process-wide registry of long-lived services (API classes, controllers, the theme), found by type.
// The application registers them in a fixed order so that a constructor can find the ones made
// before it.
//
// It is also the one way to swap an implementation: a facade with static calls (toasts, the clock,
// the URL launcher, ...) reads its implementation from here, falling back to its default when none
// is registered; tests replace one for a scope with `ScopedService`.
class ServiceRegistry {
public:
    static ServiceRegistry& instance();

    ServiceRegistry() = default;
    // At exit the services still registered are dropped like `reset` drops them: a service that looks
    // at the registry while it is destroyed finds it empty, not half destroyed.
    ~ServiceRegistry() { reset(true); }
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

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

    // The service registered under T, or `fallback` when none is: how a facade reads its
    // implementation with a default.
    template <typename T>
    T& findOr(T& fallback) const {
        T* service = find<T>();
        return service != nullptr ? *service : fallback;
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

    // The entry for T as it is now (empty when none), for `ScopedService` to restore.
    template <typename T>
    std::pair<std::shared_ptr<void>, bool> take() const {
        return takeErased(typeid(T));
    }
    template <typename T>
    void restore(std::pair<std::shared_ptr<void>, bool> entry) {
        restoreErased(typeid(T), std::move(entry));
    }

private:
    struct Entry {
        std::shared_ptr<void> service;
        bool permanent = false;
    };
    void putErased(std::type_index type, std::shared_ptr<void> service, bool permanent);
    std::shared_ptr<void> findErased(std::type_index type) const;
    bool removeErased(std::type_index type, bool force);
    std::pair<std::shared_ptr<void>, bool> takeErased(std::type_index type) const;
    void restoreErased(std::type_index type, std::pair<std::shared_ptr<void>, bool> entry);

    std::unordered_map<std::type_index, Entry> _entries;
};

// A shared pointer to `object` that does not own it: for registering an object whose life is
// managed elsewhere (a member, a stack object in a test). Whoever registers it removes it in time.
template <typename T>
std::shared_ptr<T> unowned(T* object) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), object);
}

// Registers `service` under T for its own lifetime and puts back whatever was registered before
// (or nothing) when it ends. Tests use it to swap an implementation for one scope; scopes of the
// same type must end in the reverse order of their start.
template <typename T>
class ScopedService {
public:
    explicit ScopedService(std::shared_ptr<T> service)
        : _previous(ServiceRegistry::instance().take<T>()), _service(std::move(service)) {
        ServiceRegistry::instance().put<T>(_service);
    }
    // Registers an object that lives at least as long as the scope (not owned).
    explicit ScopedService(T* service) : ScopedService(unowned(service)) {}
    // Registers a new T made from `args` for the scope: `auto s = ScopedService<AssetsRoot>::make(dir);`
    template <typename... Args>
    static ScopedService make(Args&&... args) {
        if constexpr (std::is_aggregate_v<T>) {
            // Braces: clang before 16 cannot initialise an aggregate from parentheses.
            return ScopedService(std::shared_ptr<T>(new T{std::forward<Args>(args)...}));
        } else {
            return ScopedService(std::make_shared<T>(std::forward<Args>(args)...));
        }
    }
    ~ScopedService() { ServiceRegistry::instance().restore<T>(std::move(_previous)); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

    T* get() const { return _service.get(); }
    T* operator->() const { return _service.get(); }
    const std::shared_ptr<T>& shared() const { return _service; }

private:
    std::pair<std::shared_ptr<void>, bool> _previous;
    std::shared_ptr<T> _service;
};
