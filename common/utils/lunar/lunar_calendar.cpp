#include "common/utils/lunar/lunar_calendar.h"

#include "common/utils/logger/log.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

constexpr double kMsPerCalendarDay = 86400000.0;

icu::Calendar* chineseCalendar() {
    static std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        // UTC: the instant we set is midnight UTC of the Gregorian day, so the calendar sees exactly
        // that day; ICU applies China's offset itself when it places the new moons.
        std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
        if (U_FAILURE(status)) {
            Log::e(QStringLiteral("LunarCalendar: no Chinese calendar: %1").arg(QString::fromLatin1(u_errorName(status))));
            return std::unique_ptr<icu::Calendar>();
        }
        return cal;
    }();
    return calendar.get();
}

}  // namespace

LunarDay LunarCalendar::of(const QDate& date) {
    icu::Calendar* cal = chineseCalendar();
    if (cal == nullptr || !date.isValid()) {
        return {};
    }
    const UDate at = static_cast<double>(QDate(1970, 1, 1).daysTo(date)) * kMsPerCalendarDay;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(at, status);
    LunarDay out;
    out.month = cal->get(UCAL_MONTH, status) + 1;
    out.day = cal->get(UCAL_DATE, status);
    out.leapMonth = cal->get(UCAL_IS_LEAP_MONTH, status) != 0;
    if (U_FAILURE(status)) {
        Log::e(QStringLiteral("LunarCalendar: %1").arg(QString::fromLatin1(u_errorName(status))));
        return {};
    }
    return out;
}
