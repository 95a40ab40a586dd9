// Calendar arithmetic of DateTimeUtil: months, years, weeks, comparisons, day counts and duration
// texts. Day steps go through calendar dates (QDate::addDays/addMonths/daysTo), never through
// 24-hour steps, so days with a daylight-saving change count as whole days.
#include "common/utils/datetime/date_time_util.h"

#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/logger/log.h"

#include <fmt/printf.h>

#include <cmath>

namespace {

// An invalid date yields an invalid date-time, which is how unusable input passes through the
// month and year methods.
QDateTime localMidnight(const QDate& date) {
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

// `value` moved by whole calendar days, keeping its time of day and zone.
QDateTime shiftDays(const QDateTime& value, qint64 days) {
    QDateTime out = value;
    out.setDate(value.date().addDays(days));
    return out;
}

}  // namespace

// Uses the value's own year and month without converting its zone, so callers must already hold
// the wall clock they mean.
QDateTime DateTimeUtil::monthFirstDay(const QDateTime& date) {
    const QDate d = date.date();
    return localMidnight(QDate(d.year(), d.month(), 1));
}

QDateTime DateTimeUtil::nextMonthFirstDay(const QDateTime& date) {
    // Steps from day 1, which exists in each month, so the clamping in addMonths never comes into
    // play.
    return localMidnight(monthFirstDay(date).date().addMonths(1));
}

QDateTime DateTimeUtil::prevMonthFirstDay(const QDateTime& date) {
    return localMidnight(monthFirstDay(date).date().addMonths(-1));
}

QDateTime DateTimeUtil::monthLastDay(const QDateTime& date) {
    // Stepping back from the next month's first day avoids a table of month lengths: 10 February
    // 2024 goes to 1 March and then to 29 February.
    return localMidnight(nextMonthFirstDay(date).date().addDays(-1));
}

QDateTime DateTimeUtil::nextMonth(const QDateTime& date) {
    // QDate::addMonths clamps to the last day of a shorter month.
    return localMidnight(date.date().addMonths(1));
}

QDateTime DateTimeUtil::prevMonth(const QDateTime& date) {
    // Clamping is not undone on the way back: 31 January 2024 goes to 29 February with nextMonth,
    // and prevMonth then gives 29 January.
    return localMidnight(date.date().addMonths(-1));
}

QDateTime DateTimeUtil::nextYear(const QDateTime& date) {
    return localMidnight(date.date().addYears(1));
}

QDateTime DateTimeUtil::prevYear(const QDateTime& date) {
    return localMidnight(date.date().addYears(-1));
}

QDateTime DateTimeUtil::yearFirstDay(int year) {
    return localMidnight(QDate(year, 1, 1));
}

QDateTime DateTimeUtil::yearLastDay(int year) {
    return localMidnight(QDate(year, 12, 31));
}

QDateTime DateTimeUtil::defaultBeginDate() {
    return localMidnight(QDate(1930, 1, 1));
}

QDateTime DateTimeUtil::defaultEndDate() {
    return localMidnight(QDate(2030, 12, 31));
}

QDateTime DateTimeUtil::mondayOfWeek(const QDateTime& date) {
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday moves back two days and a
    // Sunday six, into the week that began before it.
    return shiftDays(date, -(date.date().dayOfWeek() - 1));
}

QDateTime DateTimeUtil::sundayOfWeek(const QDateTime& date) {
    return shiftDays(date, 7 - date.date().dayOfWeek());
}

QDateTime DateTimeUtil::yearFirstMonday(int year) {
    const QDateTime firstDay = yearFirstDay(year);
    QDateTime monday = mondayOfWeek(firstDay);
    // The Monday of 1 January's week may lie in the old year. 1 January 2023 is a Sunday, so its
    // Monday is 26 December 2022 and a week is added to reach 2 January. In 2024 the first of
    // January is itself a Monday and stays.
    if (monday.date() < firstDay.date()) {
        monday = shiftDays(monday, 7);
    }
    return monday;
}

int DateTimeUtil::dateToWeekIndex(const QDateTime& date, const QDateTime& firstMonday) {
    // Whole days from the first Monday, truncated toward zero: a calendar-day count, less one when
    // the time of day has not yet reached the Monday's (or plus one on the way back).
    qint64 days = firstMonday.date().daysTo(date.date());
    // With a first Monday at 08:00, the following Monday at 07:00 is 7 calendar days away but only
    // 6 full ones, so it still belongs to week 1.
    if (days > 0 && date.time() < firstMonday.time()) {
        --days;
    } else if (days < 0 && date.time() > firstMonday.time()) {
        ++days;
    }
    // Days 0 to 6 after the first Monday give week 1 and day 7 gives week 2.
    return static_cast<int>(days >= 0 ? days / 7 + 1 : days / 7 - 1);
}

int DateTimeUtil::weekIndexOfDay(const QDateTime& date) {
    // Counts from the first Monday of the date's own year: 5 March 2024 is 64 days after 1
    // January, and 64 / 7 + 1 makes week 10.
    return dateToWeekIndex(date, yearFirstMonday(date.date().year()));
}

int DateTimeUtil::yearLastDayWeekIndex(int year, std::optional<QDateTime> firstMonday) {
    // The week that holds 31 December also serves as the number of weeks: 363 days after 2 January
    // 2023 gives 52, 365 days after 1 January 2024 gives 53.
    return dateToWeekIndex(yearLastDay(year), firstMonday.value_or(yearFirstMonday(year)));
}

QDateTime DateTimeUtil::yearWeekIndexMonday(int year, int week) {
    // Goes the opposite way to dateToWeekIndex for weeks from 1 up. The number is not checked
    // against the year, so a week past the last one lands in the next year.
    return shiftDays(yearFirstMonday(year), static_cast<qint64>(week - 1) * 7);
}

QString DateTimeUtil::weekNameOfYear(const QDateTime& date) {
    return QStringLiteral(" ") + KitText::weekOfYear.in(LocaleUtil::isZH())
                                     .replace(QStringLiteral("%s"), QString::number(weekIndexOfDay(date)));
}

// The last week is listed whole even when it runs into January: week 53 of 2024 reads 12/30-1/5.
// Days before the first Monday get no label.
QStringList DateTimeUtil::yearWeekSelectList(int year, const QString& suffix) {
    const QDateTime firstMonday = yearFirstMonday(year);
    const int weeks = yearLastDayWeekIndex(year, firstMonday);
    QStringList labels;
    labels.reserve(weeks);
    for (int week = 1; week <= weeks; ++week) {
        const QDate monday = firstMonday.date().addDays(static_cast<qint64>(week - 1) * 7);
        const QDate sunday = monday.addDays(6);
        // The suffix is inserted before the dates, so it must not contain a percent sign followed
        // by a digit, which the later arg calls could fill.
        labels << QStringLiteral("%1%2 %3/%4-%5/%6")
                      .arg(week)
                      .arg(suffix)
                      .arg(monday.month())
                      .arg(monday.day())
                      .arg(sunday.month())
                      .arg(sunday.day());
    }
    return labels;
}

int DateTimeUtil::compare(const QDateTime& a, const QDateTime& b) {
    const bool hasA = a.isValid();
    const bool hasB = b.isValid();
    if (!hasA || !hasB) {
        return hasA == hasB ? 0 : (hasA ? 1 : -1);
    }
    // Dividing the difference, not each side, makes 10:00:00.900 equal to 10:00:01.100. This
    // equality does not chain: 0.0 s equals 0.6 s and 0.6 s equals 1.2 s, yet 0.0 s is before 1.2
    // s, so compare is unfit as a sort predicate.
    const qint64 seconds = (a.toMSecsSinceEpoch() - b.toMSecsSinceEpoch()) / 1000;  // toward zero
    return seconds == 0 ? 0 : (seconds > 0 ? 1 : -1);
}

QDateTime DateTimeUtil::max(const QList<QDateTime>& values) {
    QDateTime best;
    for (const QDateTime& v : values) {
        // The strict comparison keeps the earlier list entry when two values are less than a
        // second apart.
        if (v.isValid() && (!best.isValid() || compare(v, best) > 0)) {
            best = v;
        }
    }
    return best;
}

QDateTime DateTimeUtil::min(const QList<QDateTime>& values) {
    QDateTime best;
    for (const QDateTime& v : values) {
        // The test for an unset best is essential here: a set value compares later than null, so
        // without it nothing would ever be taken.
        if (v.isValid() && (!best.isValid() || compare(v, best) < 0)) {
            best = v;
        }
    }
    return best;
}

// The unit differs by case, seconds for two set values and milliseconds for one, so use the size
// only when both are set.
qint64 DateTimeUtil::datePartDiffSeconds(const QDateTime& a, const QDateTime& b) {
    const bool hasA = a.isValid();
    const bool hasB = b.isValid();
    if (hasA && hasB) {
        return b.date().daysTo(a.date()) * 86400;
    }
    if (hasA) {
        return a.toMSecsSinceEpoch();
    }
    if (hasB) {
        return -b.toMSecsSinceEpoch();
    }
    return 0;
}

std::optional<QString> DateTimeUtil::checkEndGreatOrEqualStartValidation(const QDateTime& start,
                                                                         const QDateTime& end) {
    // Two dates on the same day differ by 0 and pass whatever their times; a start one day later
    // gives 86400 and fails.
    if (datePartDiffSeconds(start, end) < 1) {
        return std::nullopt;
    }
    // The message takes the end's name first and the start's second.
    const std::string text =
        fmt::sprintf(KitText::endNotBeforeStart.text().toStdString(), KitText::endDate.text().toStdString(),
                     KitText::startDate.text().toStdString());
    return QString::fromStdString(text);
}

Duration DateTimeUtil::duration(const QDateTime& start, const QDateTime& end) {
    // The added 1 counts the first day too: 1 to 3 March is 2 days apart and gives 3. An end one
    // day before the start gives 0.
    const qint64 days = start.date().daysTo(end.date()) + 1;
    return std::chrono::duration_cast<Duration>(std::chrono::hours(24 * days));
}

double DateTimeUtil::durationDays(const QDateTime& start, const QDateTime& end) {
    return DurationHelper::toDays(duration(start, end));
}

// A plain number is tried first and means days; other text is split into an optional sign, an
// optional day count before the first blank, and up to four time fields.
std::optional<QList<qint64>> DateTimeUtil::parseDurationText(const QString& input) {
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool isNumber = false;
    // Has to run before "." is treated as a separator: "1.5" is a day and a half, [1, 12, 0, 0,
    // 0], not 1:05.
    const double days = text.toDouble(&isNumber);
    if (isNumber) {
        const double ms = days * 1000.0 * 86400.0;
        // Beyond about 285 000 years the microsecond count no longer fits.
        if (!std::isfinite(ms) || std::fabs(ms) > 9.0e15) {
            Log::e(QStringLiteral("parseDurationText: not a usable number of days: ") + text);
            return std::nullopt;
        }
        return DurationHelper::toList(std::chrono::milliseconds(static_cast<qint64>(ms)));
    }

    QString rest = text;
    qint64 sign = 1;
    // The sign is taken off here and applied to each field at the end, so "-03:30" becomes [0, -3,
    // -30, 0, 0] and adds up to minus three and a half hours.
    if (rest.startsWith(QLatin1Char('-'))) {
        sign = -1;
        rest = rest.mid(1).trimmed();
    }

    const auto readInt = [](const QString& s) -> qint64 {
        bool ok = false;
        const qint64 v = s.toLongLong(&ok);
        return ok ? v : 0;
    };

    qint64 dayCount = 0;
    QString timePart;
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    // Text before the first blank is the day count: "1 2:30" gives 1 day, 2 hours and 30 minutes.
    if (space >= 0) {
        dayCount = readInt(rest.left(space));
        timePart = rest.mid(space + 1).trimmed();
    } else {
        bool whole = false;
        const qint64 v = rest.toLongLong(&whole);
        if (whole) {
            dayCount = v;
        } else {
            timePart = rest;
        }
    }

    timePart.remove(QLatin1Char(' '));
    timePart.replace(QLatin1Char('/'), QLatin1Char(':')).replace(QLatin1Char('.'), QLatin1Char(':'));
    // An empty time part splits into one empty field, which readInt turns into 0.
    const QStringList fields = timePart.split(QLatin1Char(':'));
    QList<qint64> list{dayCount};
    for (int i = 0; i < 4; ++i) {
        list << (i < fields.size() ? readInt(fields.at(i)) : 0);
    }
    constexpr qint64 limit = 1000000000LL;  // keeps fromList clear of overflow
    for (qint64& v : list) {
        // Must precede the multiplication by sign, or each text with a leading minus would be
        // refused; what it catches is a minus inside the text, as in "1:-5".
        if (v < 0) {
            return std::nullopt;
        }
        if (v > limit) {
            Log::e(QStringLiteral("parseDurationText: field out of range: ") + text);
            return std::nullopt;
        }
        v *= sign;
    }
    return list;
}

std::optional<Duration> DateTimeUtil::parseDuration(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const auto list = parseDurationText(text);
    if (!list) {
        return std::nullopt;
    }
    return DurationHelper::fromList(*list);
}
