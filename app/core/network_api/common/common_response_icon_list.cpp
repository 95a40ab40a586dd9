/*
 * Builds the stored icon catalogue from the server's kinds and resolves an icon id to its address
 * by walking kinds and icons.
 */
#include "app/core/network_api/common/common_response_icon_list.h"

QB_RECORD_IMPL(CommonResponseIconList, COMMON_RESPONSE_ICON_LIST_FIELDS)

CommonResponseIconList CommonResponseIconListExtension::create(
    const std::optional<ImmutableList<CommonResponseIconKind>>& list) {
    return CommonResponseIconList([&](CommonResponseIconListBuilder& b) {
        if (list) {
            b.list() = *list;
        }
    });
}

std::optional<QString> CommonResponseIconListExtension::findById(const CommonResponseIconList& icons,
                                                                 std::optional<qint64> iconId) {
    const qint64 id = iconId.value_or(-1);
    // isEmpty also covers an absent list, so the dereference below needs no check of its own.
    if (id <= 0 || isEmpty(icons)) {
        return std::nullopt;
    }
    for (const auto& kind : *icons.list()) {
        for (const auto& icon : kind.iconDetailVOList()) {
            // An icon without an id matches nothing.
            if (icon.iconId() == id) {
                return icon.iconUrl();
            }
        }
    }
    return std::nullopt;
}
