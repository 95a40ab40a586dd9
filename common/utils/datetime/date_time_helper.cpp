/*
 * Converts date-times between a fixed +08:00 clock, UTC and local time, and packs dates and times
 * of day into integers. Functions that take a +08:00 wall clock use only the date and time fields
 * and ignore the zone the value carries, while those that take an instant convert it. The integer
 * helpers read the value's own clock fields, so convert to the wanted zone before calling them.
 */
#include "common/utils/datetime/date_time_helper.h"

#include "common/utils/datetime/date_time_util.h"

#include <QStringList>

QTimeZone DateTimeHelper::zone8() {
    static const QTimeZone zone(8 * 3600);
    return zone;
}

QDateTime DateTimeHelper::fromZone8ToLocal(const QDateTime& zone8WallClock) {
    if (!zone8WallClock.isValid()) {
        return {};
    }
    // Relabels before converting: a value reading 08:00 counts as 08:00 at +08:00, which is 00:00
    // UTC, even if it is marked local.
    return QDateTime(zone8WallClock.date(), zone8WallClock.time(), zone8()).toLocalTime();
}

QDateTime DateTimeHelper::fromZone8ToUTC(const QDateTime& zone8WallClock) {
    return fromZone8ToLocal(zone8WallClock).toUTC();
}

QDateTime DateTimeHelper::fromUTCToZone8(const QDateTime& instant) {
    if (!instant.isValid()) {
        return {};
    }
    return instant.toTimeZone(zone8());
}

QDateTime DateTimeHelper::fromUTCToTimeZone(const QDateTime& instant, std::optional<int> zoneMinutes) {
    if (!instant.isValid()) {
        return {};
    }
    // No offset means the system's local zone, unlike an offset of 0, which means UTC.
    if (!zoneMinutes) {
        return instant.toLocalTime();
    }
    // QTimeZone takes seconds: 330 minutes become 19800, or +05:30.
    return instant.toTimeZone(QTimeZone(*zoneMinutes * 60));
}

QString DateTimeHelper::toZone8Text(const QDateTime& instant) {
    return DateTimeUtil::formatDateTimeString(fromUTCToZone8(instant));
}

QDateTime DateTimeHelper::fromZone8Text(const QString& text) {
    QString t = text.trimmed();
    // Both separator styles become one form, so "2024-1-5T9:30" is parsed as "2024/1/5 9:30".
    t.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('T'), QLatin1Char(' '));
    const QStringList parts = t.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        return {};
    }
    const QDate date = QDate::fromString(parts[0], QStringLiteral("yyyy/M/d"));
    QTime time = QTime::fromString(parts[1], QStringLiteral("H:m:s"));
    if (!time.isValid()) {
        time = QTime::fromString(parts[1], QStringLiteral("H:m"));
    }
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    // Built directly in +08:00: a local-marked value would shift inside a local daylight-saving gap.
    return QDateTime(date, time, zone8()).toLocalTime();
}

QDateTime DateTimeHelper::datePart(const QDateTime& value) {
    // Keeps the calendar date as the value shows it and marks midnight as local, without
    // converting.
    return QDateTime(value.date(), QTime(0, 0), Qt::LocalTime);
}

int DateTimeHelper::intDate(const QDateTime& value) {
    return intDate(value.date());
}

int DateTimeHelper::intDate(const QDate& date) {
    // 5 March 2024 gives 20240305, so the numbers sort in date order.
    return date.year() * 10000 + date.month() * 100 + date.day();
}

qint64 DateTimeHelper::intMinuteDate(const QDateTime& value) {
    // Widened first because the result exceeds 32 bits: 09:07 on 5 March 2024 gives 202403050907.
    return static_cast<qint64>(intDate(value)) * 10000 + value.time().hour() * 100 + value.time().minute();
}

int DateTimeHelper::secondsOfDay(const QDateTime& value) {
    const QTime t = value.time();
    // Milliseconds are dropped: 00:01:02.900 gives 62.
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

qint64 DateTimeHelper::miliSecondsOfDay(const QDateTime& value) {
    return static_cast<qint64>(secondsOfDay(value)) * 1000 + value.time().msec();
}

Duration DateTimeHelper::durationOfDay(const QDateTime& value) {
    return std::chrono::duration_cast<Duration>(std::chrono::milliseconds(miliSecondsOfDay(value)));
}

QString DateTimeHelper::toFullCompact(const QDateTime& value) {
    return DateTimeUtil::localeFormatDate(value, {QStringLiteral("yyyy"), QStringLiteral("mm"), QStringLiteral("dd"),
                                                  QStringLiteral("HH"), QStringLiteral("nn"), QStringLiteral("ss"),
                                                  QStringLiteral("SSS")});
}
