/*
 * Checks the date range rules as plain functions, then the row of time presets as a live widget.
 * Most tests run a table of inputs with the expected values worked out beforehand, so a failure
 * points at one rule and not at the dialog. The rules take a range of two date-times, either of
 * which may be missing, and return or rewrite it for the chosen tab. Where "now" can fill a gap, a
 * fake clock has to be in place before the rule is called, otherwise the expected dates would
 * depend on the day of the run.
 */
#include "common/ui/date_range/date_range_rules.h"
#include "common/ui/date_range/time_ranges_row.h"
#include "tests/common/utils/datetime/date_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Tab = DateSelectTab;

}  // namespace

// The flags of tabList are range mode, then times shown. They only shape the default set: an
// explicit list comes back unchanged, as the lone week tab shows even with both flags on.
TEST(DateRangeRules, DefaultTabsAndLabels) {
    const auto labels = [](const QList<Tab>& tabs, bool showTime) {
        QStringList out;
        for (Tab t : tabs) {
            out << DateRangeRules::tabLabel(t, showTime);
        }
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(labels(DateRangeRules::tabList({}, true, false), false), QStringLiteral("日期 日历 星期 月份 年度"));
    // With times shown the day tab and the time tab carry the same label, so the text cannot
    // identify a tab; position or enum value must.
    EXPECT_EQ(labels(DateRangeRules::tabList({}, true, true), true), QStringLiteral("时间 日历 时间 星期 月份 年度"));
    EXPECT_EQ(DateRangeRules::tabList({}, false, true), (QList<Tab>{Tab::calendar, Tab::dayPicker}));
    EXPECT_EQ(DateRangeRules::tabList({Tab::weekPicker}, true, true), (QList<Tab>{Tab::weekPicker}));

    LanguageScope zh(QStringLiteral("zh"));
    EXPECT_EQ(DateRangeRules::defaultTitle(true), QStringLiteral("选择日期范围"));
    EXPECT_EQ(DateRangeRules::defaultTitle(false), QStringLiteral("选择日期"));
    // The English scope starts while the Chinese one is still alive and ends before it, so the
    // innermost scope decides the titles.
    LanguageScope en(QStringLiteral("en"));
    EXPECT_EQ(DateRangeRules::defaultTitle(true), QStringLiteral("Select date range"));
    EXPECT_EQ(DateRangeRules::defaultTitle(false), QStringLiteral("Select a date"));
}

TEST(DateRangeRules, Heights) {
    // 570 - 44 - 36 - 35 - 20; two wheels of half less 40 each.
    EXPECT_DOUBLE_EQ(DateRangeRules::contentHeight(570, true), 435);
    EXPECT_DOUBLE_EQ(DateRangeRules::wheelHeight(435, true), 177.5);
    // A single tab has no bar and its content gets the bar's 36 pixels.
    EXPECT_DOUBLE_EQ(DateRangeRules::contentHeight(400, false), 301);
    // A single wheel gives up 20 pixels and is not halved: 301 - 20 = 281.
    EXPECT_DOUBLE_EQ(DateRangeRules::wheelHeight(301, false), 281);
    // The optional last argument is taken off the content as well: 435 - 34 = 401.
    EXPECT_DOUBLE_EQ(DateRangeRules::contentHeight(570, true, 34), 401);
}

// The limits start from 1 January 1930 to 31 December 2030, and each end moves outwards on its
// own. A maximum of 2060 replaces 2030, while a minimum of 2000 lies inside the span and changes
// nothing. A selected range outside the span widens it too, with its time of day kept, and a
// missing end leaves the default for that side.
TEST(DateRangeRules, LimitsOnlyWidenTheDefaultSpan) {
    const struct {
        std::optional<DateTimeSelectRange> maxMinRange;
        DateTimeSelectRange range;
        QDateTime begin;
        QDateTime end;
    } cases[] = {
        {std::nullopt, {}, local(1930, 1, 1), local(2030, 12, 31)},
        {DateTimeSelectRange(local(2000, 1, 1), local(2060, 6, 1)), {}, local(1930, 1, 1), local(2060, 6, 1)},
        {DateTimeSelectRange(local(2000, 1, 1), local(2025, 6, 1)), {}, local(1930, 1, 1), local(2030, 12, 31)},
        {DateTimeSelectRange(local(1900, 1, 1), QDateTime()), {}, local(1900, 1, 1), local(2030, 12, 31)},
        {std::nullopt, DateTimeSelectRange(local(1925, 3, 1, 8, 0), local(2031, 1, 1, 9, 0)), local(1925, 3, 1, 8, 0),
         local(2031, 1, 1, 9, 0)},
        {std::nullopt, DateTimeSelectRange(local(2024, 5, 1), QDateTime()), local(1930, 1, 1), local(2030, 12, 31)},
    };
    for (const auto& c : cases) {
        const DateTimeSelectRange limits = DateRangeRules::limits(c.maxMinRange, c.range);
        EXPECT_EQ(limits.begin, c.begin) << limits.toString().toStdString();
        EXPECT_EQ(limits.end, c.end) << limits.toString().toStdString();
    }
}

// Each tab turns one moment into its whole period. Without times the end is the last day itself,
// for example 31 March; with times it is the following midnight, 1 April 00:00, so that the last
// day is fully covered.
TEST(DateRangeRules, TabRuleWithItsExclusiveEnd) {
    // Only the last case, with nothing to start from, reads this time.
    FakeClock clock(local(2024, 5, 20, 9, 15));
    const struct {
        Tab tab;
        QDateTime t;
        bool showTime;
        QDateTime begin;
        QDateTime end;
    } cases[] = {
        {Tab::monthPicker, local(2024, 3, 17, 10, 30), false, local(2024, 3, 1), local(2024, 3, 31)},
        {Tab::monthPicker, local(2024, 3, 17, 10, 30), true, local(2024, 3, 1), local(2024, 4, 1)},
        {Tab::monthPicker, local(2024, 2, 10), false, local(2024, 2, 1), local(2024, 2, 29)},
        {Tab::weekPicker, local(2024, 5, 15, 10, 30), false, local(2024, 5, 13, 10, 30), local(2024, 5, 19, 10, 30)},
        {Tab::weekPicker, local(2024, 5, 15, 10, 30), true, local(2024, 5, 13, 10, 30), local(2024, 5, 20)},
        {Tab::weekPicker, local(2024, 12, 31), false, local(2024, 12, 30), local(2025, 1, 5)},
        {Tab::yearPicker, local(2024, 5, 15, 10, 30), false, local(2024, 1, 1), local(2024, 12, 31)},
        {Tab::yearPicker, local(2024, 5, 15, 10, 30), true, local(2024, 1, 1), local(2025, 1, 1)},
    };
    for (const auto& c : cases) {
        // The 2020 values are there to be overwritten: with a valid moment given, nothing of the
        // old range may survive in the result. 15 May 2024 is a Wednesday, so its week runs from
        // Monday the 13th to Sunday the 19th, both keeping 10:30 until the exclusive end replaces
        // the second with midnight of the 20th.
        DateTimeSelectRange range(local(2020, 1, 1), local(2020, 1, 2));
        DateRangeRules::updateWeekMonthYearDate(range, c.tab, c.t, c.showTime);
        EXPECT_EQ(range, DateTimeSelectRange(c.begin, c.end))
            << enumName(c.tab).toStdString() << " " << range.toString().toStdString();
    }

    // The calendar only moves the end past its day when times are shown; day and time tabs keep all.
    DateTimeSelectRange calendar(local(2024, 5, 3), local(2024, 5, 9, 18, 0));
    // The end of 9 May 18:00 loses its time and becomes 10 May 00:00; the start is left as it was.
    DateRangeRules::updateWeekMonthYearDate(calendar, Tab::calendar, calendar.begin, true);
    EXPECT_EQ(calendar, DateTimeSelectRange(local(2024, 5, 3), local(2024, 5, 10)));
    DateTimeSelectRange day(local(2024, 5, 3, 7, 0), local(2024, 5, 9, 18, 0));
    DateRangeRules::updateWeekMonthYearDate(day, Tab::dayPicker, day.begin, true);
    EXPECT_EQ(day, DateTimeSelectRange(local(2024, 5, 3, 7, 0), local(2024, 5, 9, 18, 0)));

    // Missing values: the start stands in for t, and what is still missing becomes now.
    DateTimeSelectRange open(local(2024, 3, 17), QDateTime());
    DateRangeRules::updateWeekMonthYearDate(open, Tab::monthPicker, QDateTime(), false);
    EXPECT_EQ(open, DateTimeSelectRange(local(2024, 3, 1), local(2024, 3, 31)));
    DateTimeSelectRange empty;
    DateRangeRules::updateWeekMonthYearDate(empty, Tab::timePicker, QDateTime(), false);
    EXPECT_EQ(empty, DateTimeSelectRange(local(2024, 5, 20, 9, 15), local(2024, 5, 20, 9, 15)));
}

// Two checks guard the confirmation, and both go by dates and not by times. 1 January to 1
// February counts as 31 days and passes a maximum of 31, one day more fails. The order check
// rejects an end on an earlier date, but 22:00 to 07:00 on one date passes, which a period over
// midnight relies on.
TEST(DateRangeRules, ConfirmChecks) {
    const QString tooLong = QStringLiteral("超出最多选择的日期范围31天");
    const QString endFirst = QStringLiteral("结束时间需要不小于开始时间");
    const struct {
        DateTimeSelectRange range;
        // No value means no limit, while 0 is a real limit that still admits a range within one
        // date.
        std::optional<int> maxDays;
        std::optional<QString> error;
    } cases[] = {
        {{local(2024, 1, 1), local(2024, 2, 1)}, 31, std::nullopt},
        {{local(2024, 1, 1), local(2024, 2, 2)}, 31, tooLong},
        {{local(2024, 1, 1), local(2024, 12, 31)}, std::nullopt, std::nullopt},
        {{local(2024, 1, 1, 23, 0), local(2024, 2, 1, 1, 0)}, 31, std::nullopt},
        {{local(2024, 5, 9), local(2024, 5, 8, 23, 59)}, std::nullopt, endFirst},
        {{local(2024, 5, 9, 22, 0), local(2024, 5, 9, 7, 0)}, std::nullopt, std::nullopt},
        {{local(2024, 5, 9, 22, 0), local(2024, 5, 9, 7, 0)}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateRangeRules::confirmError(c.range, c.maxDays), c.error) << c.range.toString().toStdString();
    }
}

TEST(DateRangeRules, MaxDaysCountsCalendarDaysAcrossDaylightSaving) {
    // In Berlin 27 October 2024 has 25 hours and 31 March 2024 23: elapsed seconds would make the
    // autumn range longer than its 30 days and the spring one shorter than its 31.
    const DateTimeSelectRange autumn(local(2024, 10, 1), local(2024, 10, 31));
    const DateTimeSelectRange spring(local(2024, 3, 1), local(2024, 4, 1));
    // The two comparisons of elapsed seconds hold only in a zone with these clock changes, so they
    // run just for Berlin. The day counts below must hold in whatever zone the tests run.
    if (qgetenv("TZ") == "Europe/Berlin") {
        EXPECT_GT(autumn.begin.secsTo(autumn.end), 30 * 86400);
        EXPECT_LT(spring.begin.secsTo(spring.end), 31 * 86400);
    }
    EXPECT_EQ(DateRangeRules::confirmError(autumn, 30), std::nullopt);
    EXPECT_EQ(DateRangeRules::confirmError(autumn, 29), QStringLiteral("超出最多选择的日期范围29天"));
    EXPECT_EQ(DateRangeRules::confirmError(spring, 31), std::nullopt);
    EXPECT_EQ(DateRangeRules::confirmError(spring, 30), QStringLiteral("超出最多选择的日期范围30天"));
    // The month rule's exclusive end over the autumn change: 1 October to 1 November 00:00.
    DateTimeSelectRange month(local(2024, 10, 17), QDateTime());
    // October with its exclusive end spans exactly 31 calendar days, so a full month still passes
    // a maximum of 31 although its end is already in November.
    DateRangeRules::updateWeekMonthYearDate(month, DateSelectTab::monthPicker, month.begin, true);
    EXPECT_EQ(month, DateTimeSelectRange(local(2024, 10, 1), local(2024, 11, 1)));
    EXPECT_EQ(DateRangeRules::confirmError(month, 31), std::nullopt);
}

// A preset is a pair of offsets from midnight. selectedTimeRange reads such a pair out of a range
// by ignoring the dates, and applyTimeRange writes one back while keeping them.
TEST(DateRangeRules, TimeOfDayRangeAndPresets) {
    FakeClock clock(local(2024, 5, 20, 9, 15));
    EXPECT_EQ(DateRangeRules::selectedTimeRange({local(2024, 5, 3, 8, 0), local(2024, 5, 9, 12, 0)}),
              DurationRange(8h, 12h));
    // With the end's time before the start's there is no such pair, and a missing end gives none
    // either.
    EXPECT_EQ(DateRangeRules::selectedTimeRange({local(2024, 5, 3, 22, 0), local(2024, 5, 3, 7, 0)}), std::nullopt);
    EXPECT_EQ(DateRangeRules::selectedTimeRange({local(2024, 5, 3, 8, 0), QDateTime()}), std::nullopt);

    const QList<TimeRangeItem> presets = makeTimeRangeList();
    // The loop below indexes five presets, so a wrong size has to stop the test here.
    ASSERT_EQ(presets.size(), 5);
    const struct {
        const char* label;
        Duration begin;
        Duration end;
    } expected[] = {{"凌晨", 0h, 8h}, {"上午", 8h, 12h}, {"中午", 12h, 14h}, {"下午", 14h, 18h}, {"晚上", 18h, 24h}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(presets.at(i).label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(presets.at(i).range, DurationRange(expected[i].begin, expected[i].end)) << i;
    }

    // "晚上" ends at 00:00 after the end's date; a missing date is today.
    DateTimeSelectRange range(local(2024, 5, 3, 9, 30), local(2024, 5, 9, 10, 0));
    // The evening's 24 hours are added to the end's own date, 9 May, which carries it to 10 May
    // 00:00; the start only changes its time.
    DateRangeRules::applyTimeRange(range, presets.at(4).range);
    EXPECT_EQ(range, DateTimeSelectRange(local(2024, 5, 3, 18, 0), local(2024, 5, 10)));
    DateTimeSelectRange open(QDateTime(), local(2024, 5, 9, 10, 0));
    // The missing start becomes 20 May 08:00, later than the end on 9 May: the times are applied
    // to each side without putting the range in order.
    DateRangeRules::applyTimeRange(open, presets.at(1).range);
    EXPECT_EQ(open, DateTimeSelectRange(local(2024, 5, 20, 8, 0), local(2024, 5, 9, 12, 0)));
}

TEST(TimeRangesRow, HighlightsTheExactPresetOnlyAndReportsTaps) {
    // The row is given the address of this value, so it is declared before the row and therefore
    // outlives it.
    Rx<std::optional<DurationRange>> selected;
    QList<DurationRange> tapped;
    TimeRangesRow row(makeTimeRangeList(), &selected, [&](const DurationRange& r) { tapped << r; });
    row.resize(360, row.heightForWidth(360));
    row.show();
    // Collects the indexes of the lit chips, so one comparison shows both that the right chip is
    // lit and that no other is.
    const auto highlighted = [&] {
        QList<int> on;
        for (int i = 0; i < row.items().size(); ++i) {
            if (row.isHighlighted(i)) {
                on << i;
            }
        }
        return on;
    };
    EXPECT_TRUE(highlighted().isEmpty());
    selected.set(DurationRange(8h, 12h));
    EXPECT_EQ(highlighted(), QList<int>{1});
    // A single minute off the preset is enough to put out its highlight.
    selected.set(DurationRange(8h, 12h + 1min));
    EXPECT_TRUE(highlighted().isEmpty());

    EXPECT_EQ(row.chipRect(0).height(), 28);
    // QRect::right() is the last column inside the rectangle, so one more has to come off to get
    // the real gap of 8.
    EXPECT_EQ(row.chipRect(1).left() - row.chipRect(0).right() - 1, 8);
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.chipRect(4).center());
    EXPECT_EQ(tapped, QList<DurationRange>{DurationRange(18h, 24h)});
    // A narrow row wraps onto a second line.
    EXPECT_GT(row.heightForWidth(150), 28 + 8);
}
