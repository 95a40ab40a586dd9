#pragma once

#include "common/utils/data_model/record.h"

// One picture or video of a charge as the server returns it: the full-size medium and three reduced
// pictures.
#define COMMON_RESPONSE_MEDIA_VO_ITEM_FIELDS(F) \
    F(QString, mediaUrl, optional)              \
    F(qint64, mediaType, optional)              \
    F(QString, image960Url, optional)           \
    F(QString, image480Url, optional)           \
    F(QString, image240Url, optional)
QB_RECORD(CommonResponseMediaVOItem, COMMON_RESPONSE_MEDIA_VO_ITEM_FIELDS)
