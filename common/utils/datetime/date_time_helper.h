#pragma once

#include "common/utils/datetime/duration_helper.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

// Operations on one date-time value: conversions between instants and the server's UTC+8 wall
// clock, and the numeric forms of a value's fields.
//
// The server keeps every time as a UTC+8 wall-clock text. All conversions go through the instant:
// the UTC+8 side is a value in the fixed +08:00 zone, the local side takes the device zone's offset
// at that instant (not at the moment of the call), so times on the other side of a daylight-saving
// change keep their hour.
class DateTimeHelper {
public:
    // The server's zone: fixed +08:00, no daylight saving.
    static QTimeZone zone8();

    // A UTC+8 wall-clock value (its fields are read as UTC+8, whatever its own zone) as a local instant.
    static QDateTime fromZone8ToLocal(const QDateTime& zone8WallClock);
    // The same instant as fromZone8ToLocal, marked UTC.
    static QDateTime fromZone8ToUTC(const QDateTime& zone8WallClock);
    // The instant as a UTC+8 wall-clock value. The result is marked with the +08:00 zone so its
    // fields never move in a local daylight-saving gap.
    static QDateTime fromUTCToZone8(const QDateTime& instant);
    // The instant on the wall clock of a zone given in minutes east of UTC (marked with that offset);
    // without a zone the local value.
    static QDateTime fromUTCToTimeZone(const QDateTime& instant, std::optional<int> zoneMinutes = std::nullopt);

    // The server's time text "yyyy/MM/dd HH:mm:ss" of an instant.
    static QString toZone8Text(const QDateTime& instant);
    // The local instant of a server time text ("yyyy/MM/dd HH:mm:ss"; "-" for "/", a "T" for the
    // blank and a missing seconds field are accepted); a null value when it cannot be read.
    static QDateTime fromZone8Text(const QString& text);

    // Local midnight of the value's own year, month and day.
    static QDateTime datePart(const QDateTime& value);
    // year * 10000 + month * 100 + day.
    static int intDate(const QDateTime& value);
    static int intDate(const QDate& date);
    // intDate * 10000 + hour * 100 + minute.
    static qint64 intMinuteDate(const QDateTime& value);
    static int secondsOfDay(const QDateTime& value);
    static qint64 miliSecondsOfDay(const QDateTime& value);
    static Duration durationOfDay(const QDateTime& value);
    // yyyyMMddHHmmssSSS: seventeen digits (cache file names).
    static QString toFullCompact(const QDateTime& value);
};
