#pragma once

#include "common/ui/date_range/date_select_tab.h"
#include "common/utils/datetime/date_time_select_range.h"
#include "common/utils/datetime/duration_range.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The rules of the date dialog, apart from its widgets.
class DateRangeRules {
public:
    // Sizes of the dialog's parts, in logical pixels.
    static constexpr double kHeaderHeight = 44;
    static constexpr double kTabBarHeight = 36;
    static constexpr double kConfirmHeight = 35;
    static constexpr double kBottomMargin = 20;
    static constexpr double kSideMargin = 12;

    // The earliest and latest value any wheel or the calendar reaches: never less than 1 January
    // 1930 to 31 December 2030; `maxMinRange` and the initial values can only widen it.
    static DateTimeSelectRange limits(const std::optional<DateTimeSelectRange>& maxMinRange,
                                      const DateTimeSelectRange& range);

    // The tabs shown: the given ones, else in range mode day, calendar, (time,) week, month and year,
    // else calendar and day.
    static QList<DateSelectTab> tabList(const QList<DateSelectTab>& tabs, bool rangeMode, bool showTime);
    // The tab's label (Chinese only).
    static QString tabLabel(DateSelectTab tab, bool showTime);
    // The title when none is given.
    static QString defaultTitle(bool rangeMode);

    // The height left to a tab's content, and the height of one wheel in it.
    static double contentHeight(double height, bool showsTabBar, double bottomInset = 0);
    static double wheelHeight(double contentHeight, bool rangeMode);

    // The range a week, month or year choice of `t` stands for (t missing: the range's start, else
    // now): Monday to Sunday, first to last day of the month, 1 January to 31 December; with the
    // time shown the end is 00:00 of the following day. On the calendar with the time shown the end
    // becomes 00:00 after its date. A start or end still missing becomes now.
    static void updateWeekMonthYearDate(DateTimeSelectRange& range, DateSelectTab tab, const QDateTime& t,
                                        bool showTime);

    // Why a range cannot be confirmed (range mode): an end date before the start date, or more than
    // `maxDays` calendar days from the start's date to the end's date. Nothing when it can.
    static std::optional<QString> confirmError(const DateTimeSelectRange& range, std::optional<int> maxDays);

    // The time-of-day range the start and end form: when both are there and the end's time is not
    // before the start's.
    static std::optional<DurationRange> selectedTimeRange(const DateTimeSelectRange& range);
    // Moves the start and end times to a preset, on their own dates (today when missing).
    static void applyTimeRange(DateTimeSelectRange& range, const DurationRange& preset);
};
