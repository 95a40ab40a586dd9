#include "common/utils/runtime/service_registry.h"

ServiceRegistry& ServiceRegistry::instance() {
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::putErased(std::type_index type, std::shared_ptr<void> service, bool permanent) {
    _entries[type] = Entry{std::move(service), permanent};
}

std::shared_ptr<void> ServiceRegistry::findErased(std::type_index type) const {
    auto it = _entries.find(type);
    return it == _entries.end() ? nullptr : it->second.service;
}

bool ServiceRegistry::removeErased(std::type_index type, bool force) {
    auto it = _entries.find(type);
    if (it == _entries.end() || (it->second.permanent && !force)) {
        return false;
    }
    _entries.erase(it);
    return true;
}

void ServiceRegistry::reset(bool force) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (force || !it->second.permanent) {
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

std::pair<std::shared_ptr<void>, bool> ServiceRegistry::takeErased(std::type_index type) const {
    auto it = _entries.find(type);
    if (it == _entries.end()) {
        return {nullptr, false};
    }
    return {it->second.service, it->second.permanent};
}

void ServiceRegistry::restoreErased(std::type_index type, std::pair<std::shared_ptr<void>, bool> entry) {
    if (entry.first) {
        _entries[type] = Entry{std::move(entry.first), entry.second};
    } else {
        _entries.erase(type);
    }
}
