#pragma once

#include "common/utils/data_model/record.h"

// One icon of the server's catalogue. Categories name their icon by `iconId`.
#define COMMON_RESPONSE_ICON_ITEM_FIELDS(F) \
    F(qint64, iconId, optional)             \
    F(QString, iconUrl, required)           \
    F(QString, desc, optional)
QB_RECORD(CommonResponseIconItem, COMMON_RESPONSE_ICON_ITEM_FIELDS)

// One kind of icons, shown under its name in the icon pickers.
#define COMMON_RESPONSE_ICON_KIND_FIELDS(F) \
    F(QString, kindName, required)          \
    F(ImmutableList<CommonResponseIconItem>, iconDetailVOList, required)
QB_RECORD(CommonResponseIconKind, COMMON_RESPONSE_ICON_KIND_FIELDS)
