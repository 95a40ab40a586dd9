// The time section's calendar (the fixture's clock stands at 15 January 2024, noon): the day it
// opens on, the month and week grids, the day marks by kind and language, and what a press opens.

#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/charts_day_calendar.h"
#include "app/page/chat_statistics/charts/chat_room_charts_day.h"
#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"
#include "app/core/theme/app_theme_extension.h"

#include "tests/app/page/chat_statistics/charts/charts_fixture.h"

#include <QTest>

#include <string_view>

namespace {

// The arguments are date, income and expense. The rows surround the fixture's today, and 15
// January is itself a row. The amount 20000 is there for the shortened marks, and the zeros give
// days with only one kind of figure.
QList<ChargeOverviewResponseChartsDay> januaryDays() {
    return {chartDay("2024-01-02", "0", "30"), chartDay("2024-01-15", "20000", "12"), chartDay("2024-01-28", "5", "0")};
}

// Adds nothing to StateTest; it only gives these tests a suite name of their own.
class DayChartTest : public StateTest {};

TEST_F(DayChartTest, OpensOnTodayInsideTheRowsElseOnTheLastRow) {
    const QDateTime now(QDate(2024, 1, 15), QTime(12, 0));
    const QDateTime first(QDate(2024, 1, 2), QTime(0, 0));
    const QDateTime last(QDate(2024, 1, 28), QTime(0, 0));
    // Inside the rows the result is now itself, with its time of day. Outside them it is the last
    // row, even when now lies before the first: with first moved to 22 January, the 15th still
    // gives the 28th. Without a last date there is nothing to select, whatever the first is.
    EXPECT_EQ(ChatRoomChartsDay::initialSelectedDate(first, last, now), now);
    EXPECT_EQ(ChatRoomChartsDay::initialSelectedDate(first, last, last.addDays(1)), last);
    EXPECT_EQ(ChatRoomChartsDay::initialSelectedDate(first.addDays(20), last, now), last);
    EXPECT_EQ(ChatRoomChartsDay::initialSelectedDate(std::nullopt, last, now), last);
    EXPECT_EQ(ChatRoomChartsDay::initialSelectedDate(first, std::nullopt, now), std::nullopt);

    ChatRoomChartsDay month(QStringLiteral("时段统计"), StatisticsRangeType::month, januaryDays(), {});
    ASSERT_TRUE(month.showsCalendar());
    auto* calendar = dynamic_cast<ChartsDayCalendar*>(month.frame()->body());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDay(), QDate(2024, 1, 15));
    EXPECT_EQ(calendar->days().first(), QDate(2024, 1, 1));  // a Monday
    // January 2024 starts on a Monday and has 31 days, so the grid is filled up to 4 February:
    // five full weeks, 35 days.
    EXPECT_EQ(calendar->days().size(), 35);
    // The switch names the view a click leads to, not the one on screen: it offers bars while the
    // calendar shows, and the calendar while the bars show.
    EXPECT_EQ(month.chartModeSwitch()->text(), QStringLiteral("柱"));
    QTest::mouseClick(month.chartModeSwitch(), Qt::LeftButton);
    EXPECT_FALSE(month.showsCalendar());
    EXPECT_NE(dynamic_cast<DataBarChartView*>(month.frame()->body()), nullptr);
    EXPECT_EQ(month.chartModeSwitch()->text(), QStringLiteral("历"));

    // A year of months: bars only, no switch.
    ChatRoomChartsDay year(QStringLiteral("时段统计"), StatisticsRangeType::year,
                           {chartDay("2023-11", "0", "30"), chartDay("2023-12", "1", "3")}, {});
    // The switch is not created at all here, so code using chartModeSwitch() must expect null for
    // a year.
    EXPECT_EQ(year.chartModeSwitch(), nullptr);
    EXPECT_FALSE(year.showsCalendar());
    auto* bars = dynamic_cast<DataBarChartView*>(year.frame()->body());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->axis().xLabels, QStringList({"2023-11", "2023-12"}));

    // A first date that does not read as a date: bars.
    ChatRoomChartsDay unreadable(QStringLiteral("时段统计"), StatisticsRangeType::month,
                                 {chartDay("2024-W02", "0", "30"), chartDay("2024-01-28", "5", "0")}, {});
    // One unreadable end is enough to give up the calendar, even though the range is a month and
    // the last row has a proper date.
    EXPECT_FALSE(unreadable.showsCalendar());
}

TEST_F(DayChartTest, AWeekAcrossMonthsShowsAllItsDaysWithTheirMarks) {
    ChatRoomChartsDay week(QStringLiteral("时段统计"), StatisticsRangeType::week,
                           {chartDay("2024-04-29", "0", "30"), chartDay("2024-05-05", "7", "8")}, {});
    auto* calendar = dynamic_cast<ChartsDayCalendar*>(week.frame()->body());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDay(), QDate(2024, 5, 5));  // today is outside: the last row's day
    // The grid runs from Monday 29 April to Sunday 5 May and is not cut at the month's end, so
    // both rows keep their marks.
    ASSERT_EQ(calendar->days().size(), 7);
    EXPECT_EQ(calendar->days().first(), QDate(2024, 4, 29));
    EXPECT_EQ(calendar->days().last(), QDate(2024, 5, 5));
    EXPECT_EQ(calendar->marksOf(QDate(2024, 4, 29)).expense, QStringLiteral("-30"));
    EXPECT_EQ(calendar->marksOf(QDate(2024, 5, 5)).income, QStringLiteral("+7"));
    // One week means the weekday header plus a single row. A change to either constant carries
    // through to this height.
    EXPECT_EQ(calendar->height(), ChartsDayCalendar::kWeekdayHeight + ChartsDayCalendar::kRowHeight);
}

TEST_F(DayChartTest, MarksFollowTheKindsAndTheLanguage) {
    // Zero, negative and missing amounts all give no text. Otherwise the kind sets the sign: plus
    // for income, minus for expense and none for ChargeKind::none. In Chinese, large amounts are
    // counted in units of 10,000, so 20000 reads as 2万.
    EXPECT_EQ(ChartsDayCalendar::markMoney(money("0"), ChargeKind::income), QString());
    EXPECT_EQ(ChartsDayCalendar::markMoney(money("-3"), ChargeKind::expense), QString());
    EXPECT_EQ(ChartsDayCalendar::markMoney(std::nullopt, ChargeKind::expense), QString());
    EXPECT_EQ(ChartsDayCalendar::markMoney(money("20000"), ChargeKind::income), QStringLiteral("+2万"));
    EXPECT_EQ(ChartsDayCalendar::markMoney(money("12"), ChargeKind::none), QStringLiteral("12"));

    ChatRoomChartsDay month(QStringLiteral("时段统计"), StatisticsRangeType::month, januaryDays(), {});
    auto* calendar = dynamic_cast<ChartsDayCalendar*>(month.frame()->body());
    ChartsDayMarks marks = calendar->marksOf(QDate(2024, 1, 15));
    // The line flags are separate from the texts: a flag says that the line has its place in the
    // cell, while the text on it may still be empty.
    EXPECT_TRUE(marks.expenseLine);
    EXPECT_EQ(marks.expense, QStringLiteral("-12"));
    EXPECT_EQ(marks.income, QStringLiteral("+2万"));
    EXPECT_FALSE(marks.lunar.isEmpty());
    marks = calendar->marksOf(QDate(2024, 1, 3));  // no row: no lines
    EXPECT_FALSE(marks.expenseLine);
    EXPECT_FALSE(marks.incomeLine);

    // Without expense the lines go; every day with a row keeps its income line.
    month.kindSelector()->tap(ChargeKind::expense);
    // The calendar is fetched again after the tap, so the checks do not depend on the earlier body
    // still being the one in the frame.
    calendar = dynamic_cast<ChartsDayCalendar*>(month.frame()->body());
    ASSERT_NE(calendar, nullptr);
    marks = calendar->marksOf(QDate(2024, 1, 2));
    EXPECT_FALSE(marks.expenseLine);
    EXPECT_TRUE(marks.incomeLine);
    EXPECT_EQ(marks.income, QString());  // no income that day

    // The language is set before the section is built. In English the lunar line is empty and
    // large amounts are counted in thousands, so 20000 becomes 20k.
    useLanguage("en");
    ChatRoomChartsDay english(QStringLiteral("Time"), StatisticsRangeType::month, januaryDays(), {});
    calendar = dynamic_cast<ChartsDayCalendar*>(english.frame()->body());
    EXPECT_TRUE(calendar->marksOf(QDate(2024, 1, 15)).lunar.isEmpty());
    EXPECT_EQ(calendar->marksOf(QDate(2024, 1, 15)).income, QStringLiteral("+20k"));
}

// A day's figures stay inside their day, in the box the day marker gives them: under the day
// number's 23 px, the Chinese calendar's 10 px line and one 11 px line per figure, so nothing they
// draw reaches the next week's row. The 10th has income and no expense: its income line comes
// after an empty expense line, last in the box.
TEST_F(DayChartTest, FiguresStayInsideTheirDay) {
    const QList<ChargeOverviewResponseChartsDay> rows = {chartDay("2024-01-01", "0", "6500"),
                                                         chartDay("2024-01-10", "35000", "0"),
                                                         chartDay("2024-01-17", "0", "34"),
                                                         chartDay("2024-01-24", "120.5", "8")};
    for (const char* language : {"zh", "en"}) {
        useLanguage(language);
        ChatRoomChartsDay month(QStringLiteral("时段统计"), StatisticsRangeType::month, rows, {});
        auto* calendar = dynamic_cast<ChartsDayCalendar*>(month.frame()->body());
        ASSERT_NE(calendar, nullptr);
        // The lower end of the figures' box: 23 + 10 + 22 = 55 px in Chinese and 23 + 22 = 45 px
        // in English, which has no lunar line.
        const int boxEnd = 23 + (std::string_view(language) == "zh" ? 10 : 0) + 2 * 11;
        // A phone-like width and a wide one, as the cells' width follows the calendar's while the
        // box for the figures stays the same.
        for (const int width : {392, 1200}) {
            calendar->resize(width, calendar->height());
            // grab() renders the widget without showing it. Cell coordinates are used directly as
            // image coordinates below, which holds at a device pixel ratio of 1.
            const QImage picture = calendar->grab().toImage();
            const AppThemeExtension& ext = getAppThemeExt(calendar);
            for (const QDate& day : calendar->days()) {
                const QRect cell = calendar->dayRect(day);
                // The selected day's number sits on a green circle in its top 23 px.
                const int from = day == calendar->selectedDay() ? 23 : 0;
                // QRect's bottom() and right() are the last pixels inside the rectangle, hence the
                // inclusive bounds.
                for (int y = cell.top() + from; y <= cell.bottom(); ++y) {
                    for (int x = cell.left(); x <= cell.right(); ++x) {
                        const QColor found = picture.pixelColor(x, y);
                        for (const QColor& figure : {ext.incomeYellow, ext.expenseGreen}) {
                            // The distance is the sum of the three channel differences, from 0 to
                            // 765. Below 60 a pixel counts as the figure's colour, which allows
                            // for slight blending at the edges of the glyphs.
                            const int distance = std::abs(found.red() - figure.red()) +
                                                 std::abs(found.green() - figure.green()) +
                                                 std::abs(found.blue() - figure.blue());
                            const bool ink = distance < 60;
                            const int inCell = y - cell.top();
                            EXPECT_FALSE(ink && (inCell < 23 || inCell >= boxEnd))
                                << language << " " << width << " px: " << day.toString(Qt::ISODate).toStdString()
                                << " has a figure's colour " << inCell << " px below its top";
                            // Stops the whole test at the first stray pixel; otherwise one
                            // misplaced figure would report a failure for every pixel it covers.
                            if (ink && (inCell < 23 || inCell >= boxEnd)) {
                                return;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST_F(DayChartTest, ALongPressOpensTheDaysCharges) {
    QList<std::pair<StatisticsFilterData, ChartsDayRange>> opened;
    // The arguments are filled by position: ledger, range type, drill-down, own scrolling. There
    // is no ledger, and the day filters checked here do not need one. The callback refers to the
    // local list, which is declared first so that it outlives the tab.
    ChatRoomStatisticsCharts tab({nullptr, [] { return StatisticsRangeType::month; },
                                  [&](const StatisticsFilterData& filter, const ChartsDayRange& range) {
                                      opened.append({filter, range});
                                  },
                                  false});
    const QList<ChargeOverviewResponseChartsDay> rows = januaryDays();
    tab.setCharts(ChargeOverviewResponseCharts([&](ChargeOverviewResponseChartsBuilder& b) {
        b.byDayList() = ImmutableList<ChargeOverviewResponseChartsDay>(std::vector(rows.begin(), rows.end()));
    }));
    auto* days = dynamic_cast<ChatRoomChartsDay*>(tab.sections().first());
    ASSERT_NE(days, nullptr);
    auto* calendar = dynamic_cast<ChartsDayCalendar*>(days->frame()->body());
    ASSERT_NE(calendar, nullptr);
    // The calendar needs a real width before dayRect() can give a point to click.
    calendar->resize(700, calendar->height());

    // A tap selects and opens nothing; a long press on a day without a row selects it only.
    QTest::mouseClick(calendar, Qt::LeftButton, Qt::NoModifier, calendar->dayRect(QDate(2024, 1, 28)).center());
    EXPECT_EQ(calendar->selectedDay(), QDate(2024, 1, 28));
    // The long press is called directly, so the test does not have to hold a mouse button down for
    // the press delay. 3 January has no row, so the selection moves but no charges open.
    calendar->longPressDay(QDate(2024, 1, 3));
    EXPECT_EQ(calendar->selectedDay(), QDate(2024, 1, 3));
    EXPECT_TRUE(opened.isEmpty());

    // 15 January has a row, so the press selects it and opens a one-day range. Both kinds are
    // still selected, which leaves the filter's kind unset.
    calendar->longPressDay(QDate(2024, 1, 15));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(opened[0].first.chargeKind());
    EXPECT_EQ(opened[0].second.rangeType, StatisticsRangeType::day);
    EXPECT_EQ(opened[0].second.rangeValue, QStringLiteral("2024-01-15"));
    // The section's own selected date follows the calendar's, so the two must stay in step after a
    // press.
    EXPECT_EQ(days->selectedDate()->date(), QDate(2024, 1, 15));
}

}  // namespace
