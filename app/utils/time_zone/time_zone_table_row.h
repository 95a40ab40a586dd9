#pragma once

#include "common/utils/data_model/record.h"

// One named zone of the time-zone table (app/utils/time_zone/time_zone_table.json): a zone that
// Windows defines, with the names Windows gives it.
#define TIME_ZONE_TABLE_ROW_FIELDS(F)                                                         \
    F(QString, timeZone, required)  /* the offset text, "+08:00" */                      \
    F(QString, nameCn, optional)    /* "中国标准时间" */                                 \
    F(QString, nameEn, optional)    /* "China Standard Time" */                          \
    F(QString, summerCn, optional)  /* the daylight-saving name, "中国夏令时" */          \
    F(QString, cities, optional)    /* main places in Chinese, separated by "，" */
QB_RECORD(TimeZoneTableRow, TIME_ZONE_TABLE_ROW_FIELDS)
