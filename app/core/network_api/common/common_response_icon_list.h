#pragma once

#include "app/core/network_api/common/common_response_icon_item.h"

// The stored icon catalogue: the kinds in the server's order.
#define COMMON_RESPONSE_ICON_LIST_FIELDS(F) F(ImmutableList<CommonResponseIconKind>, list, optional)
QB_RECORD(CommonResponseIconList, COMMON_RESPONSE_ICON_LIST_FIELDS)

class CommonResponseIconListExtension {
public:
    // A catalogue whose `list` is `list` (absent stays absent).
    static CommonResponseIconList create(const std::optional<ImmutableList<CommonResponseIconKind>>& list);

    static bool isNotEmpty(const CommonResponseIconList& icons) { return icons.list() && !icons.list()->isEmpty(); }
    static bool isEmpty(const CommonResponseIconList& icons) { return !isNotEmpty(icons); }
    // The address of the first icon with `iconId`, kinds in order, then icons in order. Ids of 0 or
    // less (an absent id counts as -1) are never looked up. A linear walk: the catalogue is small.
    static std::optional<QString> findById(const CommonResponseIconList& icons, std::optional<qint64> iconId);
};
