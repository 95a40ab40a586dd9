/*
 * Finds an icon's address through the catalogue held by the service registry, or answers none
 * without one.
 */
#include "app/core/data_manager/charge_icon_catalogue.h"

#include "common/utils/runtime/service_registry.h"

std::optional<QString> ChargeIconCatalogue::find(std::optional<qint64> iconId) {
    const auto* catalogue = ServiceRegistry::instance().find<ChargeIconCatalogue>();
    return catalogue ? catalogue->findById(iconId) : std::nullopt;
}
