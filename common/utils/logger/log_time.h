#pragma once

#include <QDateTime>
#include <QString>

// The time stamp of log lines.
class LogTime {
public:
    // Local date and time to the millisecond: "2024-03-01 12:00:00.000".
    static QString dateTimeText(const QDateTime& time);
};
