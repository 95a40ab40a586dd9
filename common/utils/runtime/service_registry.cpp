/*
 * Keeps one service per type behind type-erased pointers, each with a flag that protects it from
 * unforced removal. The typed templates in the header call these methods; takeErased and
 * restoreErased work as a pair that saves an entry and puts it back.
 */
#include "common/utils/runtime/service_registry.h"

#include <vector>

// A service may look at the registry while it is destroyed (to leave it, say): every operation
// releases the services it drops only after the map is consistent again.

ServiceRegistry::~ServiceRegistry() {
    reset(true);
}

ServiceRegistry& ServiceRegistry::instance() {
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::putErased(std::type_index type, std::shared_ptr<void> service, bool permanent) {
    Entry& entry = _entries[type];
    // Holds the replaced service until the function returns, so its destructor runs once the entry
    // has both its new service and its new flag.
    std::shared_ptr<void> dropped = std::exchange(entry.service, std::move(service));
    entry.permanent = permanent;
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
    std::shared_ptr<void> dropped = std::move(it->second.service);
    _entries.erase(it);
    return true;
}

void ServiceRegistry::reset(bool force) {
    // Outlives the loop, so no service destructor can touch the map while it is being iterated.
    std::vector<std::shared_ptr<void>> dropped;
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (force || !it->second.permanent) {
            dropped.push_back(std::move(it->second.service));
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
    // A copy: the entry stays registered, and the saved pointer keeps the service alive after it
    // is replaced.
    return {it->second.service, it->second.permanent};
}

void ServiceRegistry::restoreErased(std::type_index type, std::pair<std::shared_ptr<void>, bool> entry) {
    // A null service means nothing was registered at the time of the take: {nullptr, false} leads
    // to removal, forced so that a permanent replacement goes too.
    if (entry.first) {
        putErased(type, std::move(entry.first), entry.second);
    } else {
        removeErased(type, true);
    }
}
