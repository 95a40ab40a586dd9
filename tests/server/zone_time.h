#pragma once

// The server's times: texts are the wall clock of UTC+8 ("yyyy/MM/dd HH:mm:ss"), whatever the zone
// of the client; days of a ledger are counted in the ledger's own offset. Fixed offsets only, so no
// daylight-saving rule of the machine running the server can shift a figure.

#include <QDate>
#include <QDateTime>

#include <optional>
#include <string>

namespace qbtest::zone_time {

constexpr int kServerOffsetMinutes = 8 * 60;

// The UTC+8 wall clock of `utc` as "yyyy/MM/dd HH:mm:ss".
std::string zone8Text(const QDateTime& utc);
// A wall-clock text of UTC+8 read back as a UTC time: year, month, day, hour, minute and second as
// numbers split at any non-digit; missing time parts count 0. None when it is not a valid time.
std::optional<QDateTime> fromZone8Text(const std::string& text);
// The calendar day of `utc` at the given offset from UTC.
QDate dayAt(const QDateTime& utc, int offsetMinutes);
// "yyyy/MM/dd".
std::string dayText(const QDate& day);
// A "yyyy/MM/dd" (or "yyyy-MM-dd") text; none when it is not a date.
std::optional<QDate> parseDay(const std::string& text);
// Milliseconds since the epoch.
qint64 epochMs(const QDateTime& utc);

}  // namespace qbtest::zone_time
