#pragma once

#include "common/utils/datetime/duration_helper.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Month and weekday names of one language, as the field formats use them.
struct DateLocale {
    QStringList monthsShort;    // January first
    QStringList monthsLong;
    QStringList weekdaysShort;  // Monday first
    QStringList weekdaysLong;
};

// Named options of formatDateTimeString / formatFullDateTimeMinute.
struct DateTimeFormatOptions {
    QString dateLinker = QStringLiteral("/");
    QString dateTimeLinker = QStringLiteral(" ");
    QString timeLinker = QStringLiteral(":");
    bool showYear = true;
    bool showSecond = true;
};

// Date formats (texts in Chinese or English following the language setting), calendar ranges,
// week numbers, comparisons and duration readers. Formats write the value's own fields; callers
// convert instants to the wall clock they want first (DateTimeHelper).
class DateTimeUtil {
public:
    // ---- names and field formats ----

    // The name table of the current language (Chinese when the language setting resolves to Chinese).
    static const DateLocale& dateLocale();

    // Writes fields and literal separators. Field tokens: "yyyy" (four-digit year), "y" (plain
    // year), "mm" (two-digit month), "dd", "HH", "nn" (minute), "ss", "SSS" (milliseconds), "M" and
    // "MM" (short and long month name), "D" and "DD" (short and long weekday name); anything else is
    // copied as it stands. A null value gives "".
    static QString localeFormatDate(const QDateTime& value, const QStringList& fields);

    // 2024/03/05 14:05:09 with the defaults; "" for a null value.
    static QString formatDateTimeString(const QDateTime& value, const DateTimeFormatOptions& options = {});
    // As formatDateTimeString, never with seconds (options.showSecond is ignored).
    static QString formatFullDateTimeMinute(const QDateTime& value, const DateTimeFormatOptions& options = {});
    // 2024/03/05, or 03/05 without the year.
    static QString formatDateString(const QDateTime& value, bool showYear = true);
    // 14:05:09, or 14:05 without seconds.
    static QString formatTimeString(const QDateTime& value, bool showSecond = true);
    // 03/05 周二 or 03/05 Tue.
    static QString formatMMDDDate(const QDateTime& value);
    // 2024/03 (plain decimal year).
    static QString formatYearMonth(const QDateTime& value);
    // 2024/03/05 (plain decimal year).
    static QString formatYearMonthDay(const QDateTime& value);

    // "2024/03/01 - 03/31", "2023/12/25 - 2024/01/05"; an open range ends with the linker. The end's
    // year is shown when `showEndYear` says so, or, when it is absent, when the years differ.
    static QString formatDateRange(const QList<QDateTime>& dates, const QString& innerLinker = QStringLiteral(" - "),
                                   std::optional<bool> showEndYear = std::nullopt);

    // Relative description of a message time against now: hour and minute today, "昨天 "/"Yesterday "
    // and the time, the weekday and time within seven days, else the month and day (or the full date
    // in another year), in the interface language of the call. Hours use the 1-24 form: 00:30 is
    // written 24:30.
    static QString toRelativeDesc(const QDateTime& time);
    static QString toRelativeDesc(const QDateTime& time, const QDateTime& now);

    // A time of today from "8:30", "8.30", "25:00" (the next day's 01:00), ...; null for an empty text.
    static QDateTime parseTime(const QString& text);

    // ---- months and years (local midnight; the time of day is dropped) ----
    static QDateTime monthFirstDay(const QDateTime& date);
    static QDateTime nextMonthFirstDay(const QDateTime& date);
    static QDateTime prevMonthFirstDay(const QDateTime& date);
    static QDateTime monthLastDay(const QDateTime& date);
    // Same day number in the next / previous month, clamped to that month's last day.
    static QDateTime nextMonth(const QDateTime& date);
    static QDateTime prevMonth(const QDateTime& date);
    // Same month and day one year later / earlier; 29 February becomes 28 February.
    static QDateTime nextYear(const QDateTime& date);
    static QDateTime prevYear(const QDateTime& date);
    static QDateTime yearFirstDay(int year);
    static QDateTime yearLastDay(int year);
    static QDateTime defaultBeginDate();
    static QDateTime defaultEndDate();

    // ---- weeks (Monday first; the time of day stays) ----
    static QDateTime mondayOfWeek(const QDateTime& date);
    static QDateTime sundayOfWeek(const QDateTime& date);
    // The first Monday on or after 1 January of the year.
    static QDateTime yearFirstMonday(int year);
    // 1 for the week starting at `firstMonday`, counting up; -1, -2, ... before it (no week 0).
    static int dateToWeekIndex(const QDateTime& date, const QDateTime& firstMonday);
    static int weekIndexOfDay(const QDateTime& date);
    static int yearLastDayWeekIndex(int year, std::optional<QDateTime> firstMonday = std::nullopt);
    static QDateTime yearWeekIndexMonday(int year, int week);
    // " 第12周" or " 12 wk".
    static QString weekNameOfYear(const QDateTime& date);
    // "1周 1/6-1/12", one label per week of the year.
    static QStringList yearWeekSelectList(int year, const QString& suffix);

    // ---- comparisons and day counts ----
    // -1, 0 or 1 by whole seconds; a null value is earlier than any set value.
    static int compare(const QDateTime& a, const QDateTime& b);
    // The latest / earliest set value (first among equals); null when there is none.
    static QDateTime max(const QList<QDateTime>& values);
    static QDateTime min(const QList<QDateTime>& values);
    // Seconds from b's date to a's date (whole calendar days); with one side null the other's
    // milliseconds since the epoch (negated for b); 0 for two nulls.
    static qint64 datePartDiffSeconds(const QDateTime& a, const QDateTime& b);
    // Absent when the start's date is not after the end's; otherwise the message.
    static std::optional<QString> checkEndGreatOrEqualStartValidation(const QDateTime& start, const QDateTime& end);
    // From start's date to end's date, both days counted.
    static Duration duration(const QDateTime& start, const QDateTime& end);
    static double durationDays(const QDateTime& start, const QDateTime& end);

    // ---- duration texts ----
    // "+08:00", "-03:30", "1 2:30", "1.5" (days), ... as [days, hours, minutes, seconds, ms]; absent
    // when unreadable or when a field is negative.
    static std::optional<QList<qint64>> parseDurationText(const QString& text);
    static std::optional<Duration> parseDuration(const QString& text);
};
