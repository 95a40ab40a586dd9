/*
 * Supplies the out-of-line half of the media record from its field list.
 */
#include "app/core/network_api/common/common_response_media_vo_item.h"

QB_RECORD_IMPL(CommonResponseMediaVOItem, COMMON_RESPONSE_MEDIA_VO_ITEM_FIELDS)
