#pragma once

#include "app/utils/time_zone/time_zone_item.h"

#include <QList>
#include <QString>

#include <optional>

// What `TimeZoneUtil::format` adds after the "UTC" text, each on a line of its own.
struct TimeZoneFormat {
    bool withName = false;    // the merged zone name of the offset
    bool withCities = false;  // the places of the offset
};

// Texts of a time-zone offset (whole minutes east of UTC; 480 where none is given) over the
// built-in table of named zones (app/utils/time_zone/time_zone_table.json). Names follow the
// current language at each call; the places are Chinese in both languages.
class TimeZoneUtil {
public:
    static constexpr int kDefaultOffset = 480;

    // "+08:00", "-03:30", "+00:00".
    static QString toText(std::optional<int> minutes);
    // "UTC+08:00", then "\r\n" and the zone name, then "\r\n" and the places, as asked and when
    // they exist: format(345, {.withName = true}) is "UTC+05:45\r\n尼泊尔标准时间" in Chinese.
    static QString format(std::optional<int> minutes, TimeZoneFormat parts = {});
    // The name of the zone of the offset text; the names of several zones are merged under one
    // suffix ("中国，台北，...标准时间", "China, Taipei, ... Standard Time"). None when no row has it.
    static std::optional<QString> getTimeZoneName(const QString& timeZoneText);
    // The places of every zone of the offset text in one text; empty when there are none.
    static QString getTimeZoneCities(const QString& timeZoneText);
    // Every row of the table plus the whole hours from -12:00 to +12:00 that no row has, by
    // ascending offset (rows of one offset in table order). Made anew at every call.
    static QList<TimeZoneItem> getAllTimeZoneList();
};
