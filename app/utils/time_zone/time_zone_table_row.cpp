/*
 * Applies QB_RECORD_IMPL to TimeZoneTableRow, with the fields listed in
 * TIME_ZONE_TABLE_ROW_FIELDS.
 */
#include "app/utils/time_zone/time_zone_table_row.h"

QB_RECORD_IMPL(TimeZoneTableRow, TIME_ZONE_TABLE_ROW_FIELDS)
