/*
 * Turns date-times into display text and reads a typed time of day back into one. The fixed
 * formats only assemble a list of tokens and separators; a single interpreter walks that list and
 * takes month and weekday names from the table of the language set at that moment. Relative
 * descriptions instead compare calendar days in local time and write through ICU formatters kept
 * between calls and remade when the language changes. Typed times become an offset from today's
 * midnight, so large fields carry into later days.
 */
#include "common/utils/datetime/date_time_util.h"

#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/icu_date_pattern.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"

#include <cstdlib>
#include <memory>

namespace {

// localeFormatDate indexes these lists with month - 1 and dayOfWeek - 1, so the entries must stay
// in January-first and Monday-first order.
const DateLocale& zhDateLocale() {
    static const DateLocale table{
        {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
        {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"},
        {"周一", "周二", "周三", "周四", "周五", "周六", "周日"},
        {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"},
    };
    return table;
}

// Must keep the same lengths and order as the Chinese table, since the caller indexes whichever
// one it gets.
const DateLocale& enDateLocale() {
    static const DateLocale table{
        {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
        {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
         "November", "December"},
        {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
        {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    };
    return table;
}

// The width is a minimum: 5 at width 2 gives "05", while 12345 at width 4 stays "12345".
QString pad(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The pattern formatters of toRelativeDesc, each in the language it was last used in.
struct PatternFormatters {
    // Each pattern needs its own slot: pattern() checks only the language of a slot and would hand
    // back the old formatter for a different pattern text.
    std::unique_ptr<IcuDatePattern> hourMinute;
    std::unique_ptr<IcuDatePattern> weekHourMinute;
    // The month-and-day patterns differ by language, so each language has a slot and a switch does
    // not force these two to be remade.
    std::unique_ptr<IcuDatePattern> monthDayZh;
    std::unique_ptr<IcuDatePattern> monthDayEn;
};

// One set is shared by the whole process and its slots are replaced in place, so callers have to
// stay on one thread.
PatternFormatters& patternFormatters() {
    static PatternFormatters formatters;
    return formatters;
}

// A formatter follows the interface language: one made in another language is made again, so a
// date written after a language switch reads in the new language at once.
const IcuDatePattern& pattern(std::unique_ptr<IcuDatePattern>& slot, const char* text) {
    const QString locale = LocaleUtil::isZH() ? QStringLiteral("zh_CN") : QStringLiteral("en_US");
    if (!slot || slot->localeName() != locale) {
        slot = std::make_unique<IcuDatePattern>(QString::fromUtf8(text), locale);
    }
    // The reference holds only until the slot is remade; use it at once instead of storing it.
    return *slot;
}

}  // namespace

const DateLocale& DateTimeUtil::dateLocale() {
    return LocaleUtil::isZH() ? zhDateLocale() : enDateLocale();
}

// Tokens are matched whole and by case: "mm" is the month number, "MM" the month name and "nn" the
// minute. Separators pass through the same chain, so a linker that equals a token is expanded: a
// dateLinker of "D" would print the weekday.
QString DateTimeUtil::localeFormatDate(const QDateTime& value, const QStringList& fields) {
    // This must come before the name lookups: an invalid date has month 0, which would index the
    // lists at -1.
    if (!value.isValid()) {
        return {};
    }
    const QDate d = value.date();
    const QTime t = value.time();
    const DateLocale& names = dateLocale();
    QString out;
    for (const QString& f : fields) {
        if (f == QLatin1String("yyyy")) {
            out += pad(d.year(), 4);
        } else if (f == QLatin1String("y")) {
            out += QString::number(d.year());
        } else if (f == QLatin1String("mm")) {
            out += pad(d.month(), 2);
        } else if (f == QLatin1String("dd")) {
            out += pad(d.day(), 2);
        } else if (f == QLatin1String("HH")) {
            out += pad(t.hour(), 2);
        } else if (f == QLatin1String("nn")) {
            out += pad(t.minute(), 2);
        } else if (f == QLatin1String("ss")) {
            out += pad(t.second(), 2);
        } else if (f == QLatin1String("SSS")) {
            out += pad(t.msec(), 3);
        } else if (f == QLatin1String("M")) {
            out += names.monthsShort.at(d.month() - 1);
        } else if (f == QLatin1String("MM")) {
            out += names.monthsLong.at(d.month() - 1);
        } else if (f == QLatin1String("D")) {
            out += names.weekdaysShort.at(d.dayOfWeek() - 1);
        } else if (f == QLatin1String("DD")) {
            out += names.weekdaysLong.at(d.dayOfWeek() - 1);
        } else {
            out += f;
        }
    }
    return out;
}

// Each linker is added together with the optional field it belongs to, so leaving out the year or
// the seconds leaves no stray separator: without both, 5 March 14:05 reads "03/05 14:05".
QString DateTimeUtil::formatDateTimeString(const QDateTime& value, const DateTimeFormatOptions& options) {
    QStringList fields;
    if (options.showYear) {
        fields << QStringLiteral("yyyy") << options.dateLinker;
    }
    fields << QStringLiteral("mm") << options.dateLinker << QStringLiteral("dd") << options.dateTimeLinker
           << QStringLiteral("HH") << options.timeLinker << QStringLiteral("nn");
    if (options.showSecond) {
        fields << options.timeLinker << QStringLiteral("ss");
    }
    return localeFormatDate(value, fields);
}

QString DateTimeUtil::formatFullDateTimeMinute(const QDateTime& value, const DateTimeFormatOptions& options) {
    // Works on a copy because the options arrive const; the linkers and showYear still apply.
    DateTimeFormatOptions withoutSeconds = options;
    withoutSeconds.showSecond = false;
    return formatDateTimeString(value, withoutSeconds);
}

QString DateTimeUtil::formatDateString(const QDateTime& value, bool showYear) {
    if (showYear) {
        return localeFormatDate(value, {QStringLiteral("yyyy"), QStringLiteral("/"), QStringLiteral("mm"),
                                        QStringLiteral("/"), QStringLiteral("dd")});
    }
    return localeFormatDate(value, {QStringLiteral("mm"), QStringLiteral("/"), QStringLiteral("dd")});
}

QString DateTimeUtil::formatTimeString(const QDateTime& value, bool showSecond) {
    QStringList fields{QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")};
    if (showSecond) {
        fields << QStringLiteral(":") << QStringLiteral("ss");
    }
    return localeFormatDate(value, fields);
}

QString DateTimeUtil::formatMMDDDate(const QDateTime& value) {
    return localeFormatDate(value, {QStringLiteral("mm"), QStringLiteral("/"), QStringLiteral("dd"),
                                    QStringLiteral(" "), QStringLiteral("D")});
}

QString DateTimeUtil::formatYearMonth(const QDateTime& value) {
    // "y" does not pad, unlike "yyyy": the year 987 is written "987" here and "0987" by
    // formatDateString.
    return localeFormatDate(value, {QStringLiteral("y"), QStringLiteral("/"), QStringLiteral("mm")});
}

QString DateTimeUtil::formatYearMonthDay(const QDateTime& value) {
    return localeFormatDate(value, {QStringLiteral("y"), QStringLiteral("/"), QStringLiteral("mm"),
                                    QStringLiteral("/"), QStringLiteral("dd")});
}

// Only the first two entries count, and they are written in the order given, without checking
// which is earlier.
QString DateTimeUtil::formatDateRange(const QList<QDateTime>& dates, const QString& innerLinker,
                                      std::optional<bool> showEndYear) {
    if (dates.isEmpty() || !dates.first().isValid()) {
        return {};
    }
    const QDateTime& first = dates.first();
    const QString firstText = formatDateString(first, true);
    if (dates.size() < 2 || !dates.at(1).isValid()) {
        return firstText + innerLinker;
    }
    const QDateTime& second = dates.at(1);
    // A given showEndYear wins even when the years differ; otherwise 2023 against 2024 shows the
    // end's year and two dates in 2024 do not.
    const bool endYear = showEndYear.value_or(first.date().year() != second.date().year());
    return firstText + innerLinker + formatDateString(second, endYear);
}

QString DateTimeUtil::toRelativeDesc(const QDateTime& time) {
    return toRelativeDesc(time, Clock::instance().now());
}

// The tests run from the nearest day outward and each relies on the earlier ones having failed.
// With today at 2024-03-05, 20240305 and above give the time alone, 20240304 is yesterday, and
// 20240227 to 20240303 give the weekday. A time later than today also takes the first branch.
QString DateTimeUtil::toRelativeDesc(const QDateTime& time, const QDateTime& now) {
    if (!time.isValid()) {
        return {};
    }
    auto& formatters = patternFormatters();
    // Both values are brought to local time first, because the day limits are local midnights; a
    // UTC date could be off by one.
    const QDateTime local = time.toLocalTime();
    const QDateTime localNow = now.toLocalTime();
    // yyyymmdd numbers sort like the dates themselves, so plain integer comparison works across
    // months and years. They must not be subtracted to count days; the limits come from
    // QDate::addDays.
    const int day = DateTimeHelper::intDate(local);
    const QDate today = localNow.date();
    const auto intOf = [](const QDate& d) { return DateTimeHelper::intDate(d); };

    // Departure: hours 00 to 23, as every other time the application writes, not 1 to 24: 00:30 yesterday would
    // read "Yesterday 24:30", which is half past midnight today.
    const QString hourMinute = pattern(formatters.hourMinute, "HH:mm").format(local);
    if (day >= intOf(today)) {
        return hourMinute;
    }
    if (day >= intOf(today.addDays(-1))) {
        return KitText::yesterdayAt.in(LocaleUtil::isZH()).arg(hourMinute);
    }
    if (day >= intOf(today.addDays(-7))) {
        return pattern(formatters.weekHourMinute, "EEEE HH:mm").format(local);
    }
    // Checked after the seven-day test, so 30 December seen on 2 January still gets its weekday
    // rather than a full date.
    if (local.date().year() != today.year()) {
        return formatFullDateTimeMinute(local);
    }
    if (LocaleUtil::isZH()) {
        return pattern(formatters.monthDayZh, "M月d日 HH:mm").format(local);
    }
    return pattern(formatters.monthDayEn, "MMMd HH:mm").format(local);
}

// Blanks are dropped and "." counts as ":", then up to three fields are read as hours, minutes and
// seconds; further fields are ignored.
QDateTime DateTimeUtil::parseTime(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char(' '));
    if (t.isEmpty()) {
        return {};
    }
    t.replace(QLatin1Char('.'), QLatin1Char(':'));
    const QStringList parts = t.split(QLatin1Char(':'));
    // A missing or unreadable field counts as 0, so "8" means 08:00:00.
    const auto field = [&parts](int i) -> qint64 {
        if (i >= parts.size()) {
            return 0;
        }
        bool ok = false;
        const qint64 v = parts.at(i).toLongLong(&ok);
        return ok ? v : 0;
    };
    const qint64 h = field(0);
    const qint64 m = field(1);
    const qint64 s = field(2);
    // Out-of-range fields roll over like the calendar constructor does (25:00 is 01:00 tomorrow).
    constexpr qint64 limit = 1000000000LL;
    // The bound keeps the sum inside 64-bit microseconds: 1e9 hours is 3.6e18, below the limit of
    // about 9.2e18.
    if (std::abs(h) > limit || std::abs(m) > limit || std::abs(s) > limit) {
        Log::e(QStringLiteral("parseTime: out of range: ") + text);
        return {};
    }
    // Fields are added as plain durations, so "8:75" becomes 09:15.
    const Duration offset = std::chrono::hours(h) + std::chrono::minutes(m) + std::chrono::seconds(s);
    return DurationHelper::toTime(offset, Clock::instance().now().date());
}
