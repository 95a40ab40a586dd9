#pragma once

#include <QDate>

// A day of the Chinese lunisolar calendar.
struct LunarDay {
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 30
    bool leapMonth = false;
    bool operator==(const LunarDay&) const = default;
};

// Gregorian day -> lunar month and day, through ICU's Chinese calendar (which reckons new moons in
// China's time, as the published almanac does).
class LunarCalendar {
public:
    // An invalid date, or one ICU cannot convert, gives month 0.
    static LunarDay of(const QDate& date);
};
