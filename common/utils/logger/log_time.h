#pragma once

#include <QDateTime>
#include <QString>

// The time stamp of log lines.
class LogTime {
public:
    // Local date and time to the millisecond, "2024-03-01 12:00:00.000", followed by three more
    // digits for `microsecond` (0 to 999 past the millisecond) when it is not zero:
    // "2024-03-01 12:00:00.000250".
    static QString dateTimeText(const QDateTime& time, int microsecond = 0);
    // The system clock's local time now, as dateTimeText writes it, its microseconds included.
    static QString nowText();
};
