#include "app/core/data_manager/charge_icon_catalogue.h"

#include "app/core/network_api/common/common_response_icon_list.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/storage_util.h"

std::optional<QString> ChargeIconCatalogue::find(std::optional<qint64> iconId) {
    if (const auto* catalogue = ServiceRegistry::instance().find<ChargeIconCatalogue>()) {
        return catalogue->findById(iconId);
    }
    if (!StorageUtil::openNames().contains(StorageUtil::kCommonBoxName)) {
        return std::nullopt;
    }
    const auto icons = StorageUtil::commonBox()->read<CommonResponseIconList>(kIconListKey);
    return icons ? CommonResponseIconListExtension::findById(*icons, iconId) : std::nullopt;
}
