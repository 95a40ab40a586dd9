/*
 * Keeps the token as a registry entry, where having no entry stands for having no token.
 */
#include "common/utils/http/device_token.h"

#include "common/utils/runtime/service_registry.h"

#include <memory>

void DeviceToken::install(const QString& token) {
    if (token.isEmpty()) {
        ServiceRegistry::instance().remove<DeviceToken>(true);
    } else {
        ServiceRegistry::instance().put(std::make_shared<DeviceToken>(token), true);
    }
}
