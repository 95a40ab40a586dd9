/*
 * Works out what the date dialog offers and what a choice in it stands for: the dates within
 * reach, the tabs, the heights of its parts and the final range. The functions keep no state;
 * those that change a selection write into the range passed by reference, and the present time
 * comes from Clock. The dialog calls updateWeekMonthYearDate first when confirming and
 * confirmError after it, so in range mode the check sees the completed range with both ends filled
 * in.
 */
#include "common/ui/date_range/date_range_rules.h"

#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/datetime/duration_helper.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"

namespace {

// 00:00 of the day after `value`'s date: the exclusive end of a range that shows times.
QDateTime dayAfter(const QDateTime& value) {
    // The day is added to the date, not as 24 hours, so a month's end or a daylight-saving change
    // cannot shift the result: 28 February 2024 15:30 gives 29 February 2024 00:00.
    return QDateTime(value.date().addDays(1), QTime(0, 0), Qt::LocalTime);
}

}  // namespace

DateTimeSelectRange DateRangeRules::limits(const std::optional<DateTimeSelectRange>& maxMinRange,
                                           const DateTimeSelectRange& range) {
    // The smallest of the three starts wins here and the largest of the three ends below. A
    // maxMinRange starting in 2000 therefore leaves the lower bound at 1930, while an initial
    // value in 1925 moves it to 1925.
    const QDateTime begin = DateTimeUtil::min(
        {maxMinRange ? maxMinRange->begin : QDateTime(), range.begin, DateTimeUtil::defaultBeginDate()});
    const QDateTime end =
        DateTimeUtil::max({maxMinRange ? maxMinRange->end : QDateTime(), range.end, DateTimeUtil::defaultEndDate()});
    return DateTimeSelectRange(begin, end);
}

// The result is never empty, and its first entry is the tab the dialog opens on, so the order
// matters: by default a single choice opens on the calendar and a range on the day wheels.
QList<DateSelectTab> DateRangeRules::tabList(const QList<DateSelectTab>& tabs, bool rangeMode, bool showTime) {
    if (!tabs.isEmpty()) {
        return tabs;
    }
    if (!rangeMode) {
        return {DateSelectTab::calendar, DateSelectTab::dayPicker};
    }
    QList<DateSelectTab> list{DateSelectTab::dayPicker, DateSelectTab::calendar};
    if (showTime) {
        list << DateSelectTab::timePicker;
    }
    list << DateSelectTab::weekPicker << DateSelectTab::monthPicker << DateSelectTab::yearPicker;
    return list;
}

QString DateRangeRules::tabLabel(DateSelectTab tab, bool showTime) {
    switch (tab) {
        case DateSelectTab::dayPicker:
            return showTime ? KitText::tabTime.text() : KitText::tabDate.text();
        case DateSelectTab::calendar:
            return KitText::tabCalendar.text();
        case DateSelectTab::timePicker:
            return KitText::tabTime.text();
        case DateSelectTab::weekPicker:
            return KitText::tabWeek.text();
        case DateSelectTab::monthPicker:
            return KitText::tabMonth.text();
        case DateSelectTab::yearPicker:
            return KitText::tabYear.text();
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString DateRangeRules::defaultTitle(bool rangeMode) {
    if (rangeMode) {
        return KitText::selectDateRange.text();
    }
    return KitText::selectDate.text();
}

// A 570 high sheet with a tab bar leaves 570 - 44 - 36 - 35 - 20 = 435; a 400 high one without
// leaves 301. A small height gives a negative result, which the caller has to clamp.
double DateRangeRules::contentHeight(double height, bool showsTabBar, double bottomInset) {
    return height - kHeaderHeight - (showsTabBar ? kTabBarHeight : 0) - kConfirmHeight - kBottomMargin - bottomInset;
}

// In range mode two wheels share the height and their captions need room too: 435 gives 177.5 a
// wheel. A single wheel in 301 gets 281.
double DateRangeRules::wheelHeight(double contentHeight, bool rangeMode) {
    return rangeMode ? contentHeight / 2 - 40 : contentHeight - 20;
}

void DateRangeRules::updateWeekMonthYearDate(DateTimeSelectRange& range, DateSelectTab tab, const QDateTime& given,
                                             bool showTime) {
    // A copy, not a reference: confirm passes range.begin itself as `given`, and the cases below
    // overwrite begin before they work out the end.
    const QDateTime t = given.isValid() ? given : (range.begin.isValid() ? range.begin : Clock::instance().now());
    switch (tab) {
        case DateSelectTab::weekPicker:
            range.begin = DateTimeUtil::mondayOfWeek(t);
            range.end = DateTimeUtil::sundayOfWeek(t);
            break;
        case DateSelectTab::monthPicker:
            range.begin = DateTimeUtil::monthFirstDay(t);
            range.end = DateTimeUtil::monthLastDay(t);
            break;
        case DateSelectTab::yearPicker:
            range.begin = DateTimeUtil::yearFirstDay(t.date().year());
            range.end = DateTimeUtil::yearLastDay(t.date().year());
            break;
        // These tabs write the start and end themselves, so there is nothing to derive from `t`.
        case DateSelectTab::calendar:
        case DateSelectTab::dayPicker:
        case DateSelectTab::timePicker:
            break;
    }
    // Wednesday 15 May 2024 on the week tab gives 13 to 19 May, and with the time shown an end of
    // 20 May 00:00. The day and time wheels are left out because their end already carries a
    // chosen time.
    const bool exclusiveEnd = tab == DateSelectTab::weekPicker || tab == DateSelectTab::monthPicker ||
                              tab == DateSelectTab::yearPicker || tab == DateSelectTab::calendar;
    if (showTime && exclusiveEnd && range.end.isValid()) {
        range.end = dayAfter(range.end);
    }
    // Filled in after the step above, so a missing end becomes the present moment and not the
    // following midnight.
    const QDateTime now = Clock::instance().now();
    if (!range.begin.isValid()) {
        range.begin = now;
    }
    if (!range.end.isValid()) {
        range.end = now;
    }
    Log::d(QStringLiteral("date dialog %1: %2").arg(enumName(tab), range.toString()));
}

std::optional<QString> DateRangeRules::confirmError(const DateTimeSelectRange& range, std::optional<int> maxDays) {
    // Dates only: on one day an end time before the start time is fine (a period over midnight).
    if (DateTimeUtil::checkEndGreatOrEqualStartValidation(range.begin, range.end)) {
        return KitText::endBeforeStart.text();
    }
    // Calendar days, not elapsed seconds: a day with a daylight-saving change is still one day.
    if (maxDays && range.begin.isValid() && range.end.isValid() &&
        range.begin.date().daysTo(range.end.date()) > *maxDays) {
        // daysTo counts steps between dates, not days touched: with a limit of 7, 1 May to 8 May
        // passes and 1 May to 9 May fails.
        return KitText::rangeTooLong.text().arg(*maxDays);
    }
    return std::nullopt;
}

std::optional<DurationRange> DateRangeRules::selectedTimeRange(const DateTimeSelectRange& range) {
    if (!range.begin.isValid() || !range.end.isValid()) {
        return std::nullopt;
    }
    const Duration begin = DateTimeHelper::durationOfDay(range.begin);
    const Duration end = DateTimeHelper::durationOfDay(range.end);
    // 22:00 to 07:00 forms no range, whatever the dates are; equal times form one of zero length.
    if (end < begin) {
        return std::nullopt;
    }
    return DurationRange(begin, end);
}

void DateRangeRules::applyTimeRange(DateTimeSelectRange& range, const DurationRange& preset) {
    // Read once, so that a missing start and a missing end land on the same day even around
    // midnight.
    const QDate today = Clock::instance().now().date();
    range.begin = DurationHelper::toTime(preset.begin, range.begin.isValid() ? range.begin.date() : today);
    range.end = DurationHelper::toTime(preset.end, range.end.isValid() ? range.end.date() : today);
}
