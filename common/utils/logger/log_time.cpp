/*
 * Formats the time stamps of log lines, adding the microseconds that QDateTime cannot hold.
 */
#include "common/utils/logger/log_time.h"

#include <chrono>

QString LogTime::dateTimeText(const QDateTime& time, int microsecond) {
    QString text = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Padded to three digits, 7 becomes "007"; values outside 1 to 999 add nothing.
    if (microsecond > 0 && microsecond < 1000) {
        text += QStringLiteral("%1").arg(microsecond, 3, 10, QLatin1Char('0'));
    }
    return text;
}

QString LogTime::nowText() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    // 1700000000123456 microseconds split into 1700000000123 milliseconds and 456, so the text
    // ends in ".123456".
    return dateTimeText(QDateTime::fromMSecsSinceEpoch(micros / 1000), int(micros % 1000));
}
