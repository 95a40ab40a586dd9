/*
 * Works out the short label under a calendar day and caches it by date. A lookup tries the cache
 * first; on a miss the label is computed by falling through festival, solar term and lunar date,
 * then stored and read back. Even a cache hit reorders the shared entries and nothing here locks,
 * so calls must not overlap across threads.
 */
#include "common/utils/lunar/date_chinese_util.h"

#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/lunar/lru_cache.h"
#include "common/utils/lunar/lunar_calendar.h"
#include "common/utils/lunar/solar_term.h"

namespace {

struct FixedFestival {
    int month;
    int day;
    const char16_t* name;
};

constexpr FixedFestival kFixedFestivals[] = {
    {1, 1, u"元旦节"},   {2, 14, u"情人节"},   {3, 8, u"妇女节"},       {3, 12, u"植树节"},
    {3, 15, u"消费者权益日"}, {4, 1, u"愚人节"}, {5, 1, u"劳动节"},  {5, 4, u"青年节"},
    {6, 1, u"儿童节"},   {7, 1, u"建党节"},    {8, 1, u"建军节"},       {9, 10, u"教师节"},
    {10, 1, u"国庆节"},  {10, 31, u"万圣节前夜"}, {11, 1, u"万圣节"}, {12, 24, u"平安夜"},
    {12, 25, u"圣诞节"},
};

// The n-th given weekday of a month (0 = Sunday); n = 0 is the last such weekday.
struct WeekdayFestival {
    int month;
    int nth;
    int weekday;
    const char16_t* name;
};

// Order matters only within one date: the search returns the first match, so a later row for the
// same day would never show.
constexpr WeekdayFestival kWeekdayFestivals[] = {
    {3, 0, 1, u"全国中小学生安全教育日"}, {5, 2, 0, u"母亲节"},   {5, 3, 0, u"全国助残日"},
    {6, 3, 0, u"父亲节"},                 {9, 3, 6, u"全民国防教育日"}, {10, 1, 1, u"世界住房日"},
    {11, 4, 4, u"感恩节"},
};

const char16_t* const kLunarDays[30] = {
    u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十",
    u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十",
    u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十",
};

const char16_t* const kLunarMonths[12] = {
    u"正", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"冬", u"腊",
};

LruCache<int, DateChinese>& cache() {
    static LruCache<int, DateChinese> instance(DateChineseUtil::cacheCapacity);
    return instance;
}

// The time is fixed at midnight so that every lookup of one day builds the same key.
int keyOf(const QDate& date) {
    return DateTimeHelper::intDate(QDateTime(date, QTime(0, 0)));
}

// Fixed dates are searched first and win: when 1 October is a Monday the result is 国庆节, not 世界住房日.
// Returns an empty text when no table matches.
QString festivalOf(const QDate& date) {
    for (const auto& f : kFixedFestivals) {
        if (f.month == date.month() && f.day == date.day()) {
            return QString::fromUtf16(f.name);
        }
    }
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, as the table expects.
    const int weekday = date.dayOfWeek() % 7;
    // Days 1-7 give 1, days 8-14 give 2: Sunday 12 May gives (12 + 6) / 7 = 2, which matches 母亲节.
    const int nth = (date.day() + 6) / 7;
    // True when the same weekday does not come again this month: in March, 31 - 25 = 6 passes for
    // the 25th, 31 - 24 = 7 fails for the 24th.
    const bool last = date.daysInMonth() - date.day() < 7;
    for (const auto& f : kWeekdayFestivals) {
        if (f.nth != 0 && f.month == date.month() && f.weekday == weekday && f.nth == nth) {
            return QString::fromUtf16(f.name);
        }
    }
    for (const auto& f : kWeekdayFestivals) {
        if (f.nth == 0 && last && f.month == date.month() && f.weekday == weekday) {
            return QString::fromUtf16(f.name);
        }
    }
    return {};
}

DateChinese labelOf(const QDate& date) {
    if (const QString festival = festivalOf(date); !festival.isEmpty()) {
        return {DateChineseKind::festival, festival};
    }
    if (const int term = SolarTerm::indexOn(date); term >= 0) {
        return {DateChineseKind::jieQi, SolarTerm::name(term)};
    }
    const LunarDay lunar = LunarCalendar::of(date);
    // Guards the table lookups below; a failed conversion comes back as month 0 and yields an
    // empty label.
    if (lunar.month < 1 || lunar.month > 12 || lunar.day < 1 || lunar.day > 30) {
        return {};
    }
    // The first lunar day shows its month instead of 初一, with 闰 in front for a leap month, such as
    // 闰二月.
    if (lunar.day == 1) {
        QString name = lunar.leapMonth ? QStringLiteral("闰") : QString();
        name += QString::fromUtf16(kLunarMonths[lunar.month - 1]) + QStringLiteral("月");
        return {DateChineseKind::month, name};
    }
    return {DateChineseKind::day, QString::fromUtf16(kLunarDays[lunar.day - 1])};
}

}  // namespace

DateChinese DateChineseUtil::get(const QDate& date) {
    if (!date.isValid()) {
        return {};
    }
    if (auto hit = cache().get(keyOf(date))) {
        return *hit;
    }
    fillChineseText(date);
    // The entry was just put at the front of the cache, so with a capacity above zero it cannot
    // have been evicted and the pointer is not null.
    return *cache().peek(keyOf(date));
}

bool DateChineseUtil::fillChineseText(const QDate& date) {
    cache().put(keyOf(date), labelOf(date));
    return true;
}

bool DateChineseUtil::isCached(const QDate& date) {
    return cache().peek(keyOf(date)) != nullptr;
}

void DateChineseUtil::clearCache() {
    cache().clear();
}
