/*
 * Applies QB_RECORD_IMPL to TimeZoneRow, with the fields listed in TIME_ZONE_ROW_FIELDS.
 */
#include "app/utils/time_zone/time_zone_row.h"

QB_RECORD_IMPL(TimeZoneRow, TIME_ZONE_ROW_FIELDS)
