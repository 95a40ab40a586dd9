#include "common/utils/logger/log_time.h"

QString LogTime::dateTimeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString LogTime::durationText(qint64 microseconds) {
    const bool negative = microseconds < 0;
    const quint64 us = negative ? static_cast<quint64>(-(microseconds + 1)) + 1 : static_cast<quint64>(microseconds);
    const quint64 totalSeconds = us / 1000000;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(totalSeconds / 3600)
        .arg((totalSeconds / 60) % 60, 2, 10, QChar('0'))
        .arg(totalSeconds % 60, 2, 10, QChar('0'))
        .arg(us % 1000000, 6, 10, QChar('0'));
}
