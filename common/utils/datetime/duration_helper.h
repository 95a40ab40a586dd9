#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// A signed span of time, to the microsecond.
using Duration = std::chrono::microseconds;

// Operations on durations: the five-number list form [days, hours, minutes, seconds, milliseconds],
// fractional days, the time of day a duration stands for, and its text form.
class DurationHelper {
public:
    // [days, hours, minutes, seconds, milliseconds]: whole days truncated toward zero, the other four
    // taken from the totals modulo 24, 60, 60 and 1000, always non-negative.
    static QList<qint64> toList(Duration duration);
    // Sum of up to five numbers (days, hours, minutes, seconds, milliseconds); missing ones count 0.
    static Duration fromList(const QList<qint64>& list);
    // Whole milliseconds as a fraction of days.
    static double toDays(Duration duration);
    // Local midnight of `day` (today when absent) plus the duration, read as a wall-clock time of
    // day so that a day with a daylight-saving change still maps 10:00 to 10:00.
    static QDateTime toTime(Duration duration, std::optional<QDate> day = std::nullopt);
    // hours:minutes:seconds with six decimals, e.g. "1:02:03.000000" or "-0:30:00.000000".
    static QString toText(Duration duration);
};
