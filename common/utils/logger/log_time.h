#pragma once

#include <QDateTime>
#include <QString>

// Time texts of log lines.
class LogTime {
public:
    // Local date and time to the millisecond: "2024-03-01 12:00:00.000".
    static QString dateTimeText(const QDateTime& time);
    // A duration as hours:minutes:seconds with six decimals: "0:00:01.250000", "-0:00:00.001000".
    static QString durationText(qint64 microseconds);
};
