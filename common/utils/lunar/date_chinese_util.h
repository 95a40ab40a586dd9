#pragma once

#include "common/utils/lunar/date_chinese.h"

#include <QDate>
#include <QDateTime>

// The label of a calendar day: a Gregorian festival, else a solar term, else the lunar month's name
// on its first day, else the lunar day. The calendar asks for every visible day on every rebuild, so
// the last 150 days asked for are kept.
class DateChineseUtil {
public:
    static constexpr int cacheCapacity = 150;

    static DateChinese get(const QDate& date);
    static DateChinese get(const QDateTime& date) { return get(date.date()); }
    // Computes the label of the day and keeps it in the cache; always true.
    static bool fillChineseText(const QDate& date);

    // Whether the day's label is in the cache (does not count as a use).
    static bool isCached(const QDate& date);
    static void clearCache();
};
