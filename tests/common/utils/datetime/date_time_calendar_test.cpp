/*
 * Checks the calendar arithmetic of DateTimeUtil: month and year steps, week bounds and week
 * numbers, comparison, the start and end check, and day counts. Inputs are local times, and
 * several ranges cross 31 March or 27 October 2024, when European zones change their clocks. In a
 * zone without those changes the same cases pass but prove less, since every day there has 24
 * hours. Null dates are regular input for the comparison, validation and difference functions,
 * each with its own defined result. Expectations that depend on the language run inside a
 * LanguageScope.
 */
#include "common/utils/datetime/date_time_util.h"
#include "tests/common/utils/datetime/date_test_support.h"

#include <gtest/gtest.h>

namespace {

using Step = QDateTime (*)(const QDateTime&);

// The functions in the table share one signature, so a row can name the function to call. Steps
// clamp to the length of the target month: 31 January 2024 goes to 29 February, and 29 February
// 2024 goes to 28 February in both 2023 and 2025.
TEST(DateTimeCalendar, MonthAndYearSteps) {
    struct Case {
        const char* name;
        Step step;
        QDateTime input;
        QDateTime expected;
    };
    const std::vector<Case> cases{
        {"nextMonth clamps", &DateTimeUtil::nextMonth, local(2024, 1, 31, 15, 0), local(2024, 2, 29)},
        {"nextMonth", &DateTimeUtil::nextMonth, local(2024, 3, 31), local(2024, 4, 30)},
        {"nextMonth december", &DateTimeUtil::nextMonth, local(2024, 12, 15), local(2025, 1, 15)},
        {"prevMonth clamps", &DateTimeUtil::prevMonth, local(2024, 3, 31), local(2024, 2, 29)},
        {"prevMonth january", &DateTimeUtil::prevMonth, local(2024, 1, 10), local(2023, 12, 10)},
        {"nextYear leap", &DateTimeUtil::nextYear, local(2024, 2, 29), local(2025, 2, 28)},
        {"prevYear leap", &DateTimeUtil::prevYear, local(2024, 2, 29), local(2023, 2, 28)},
        {"monthFirstDay", &DateTimeUtil::monthFirstDay, local(2024, 3, 17, 9, 30), local(2024, 3, 1)},
        {"nextMonthFirstDay december", &DateTimeUtil::nextMonthFirstDay, local(2024, 12, 31, 23, 0), local(2025, 1, 1)},
        {"prevMonthFirstDay january", &DateTimeUtil::prevMonthFirstDay, local(2024, 1, 31), local(2023, 12, 1)},
        // The last day of the month of a spring change is a calendar day, not 24 hours before 1 April.
        {"monthLastDay march", &DateTimeUtil::monthLastDay, local(2024, 3, 10), local(2024, 3, 31)},
        {"monthLastDay october", &DateTimeUtil::monthLastDay, local(2024, 10, 1), local(2024, 10, 31)},
        {"monthLastDay february", &DateTimeUtil::monthLastDay, local(2024, 2, 1), local(2024, 2, 29)},
    };
    for (const auto& c : cases) {
        const QDateTime got = c.step(c.input);
        EXPECT_EQ(got.date(), c.expected.date()) << c.name;
        // Every step drops the time of day, whatever the input had: 31 January 15:00 becomes 29
        // February 00:00. Date and time are checked apart so that a failure tells which of them is
        // off.
        EXPECT_EQ(got.time(), QTime(0, 0)) << c.name;
    }
    // These two take a year number, not a date, so they do not fit the table. The last day is the
    // midnight that opens 31 December, not the end of the year.
    EXPECT_EQ(DateTimeUtil::yearFirstDay(2025), local(2025, 1, 1));
    EXPECT_EQ(DateTimeUtil::yearLastDay(2025), local(2025, 12, 31));
}

// Weeks run from Monday to Sunday, so Sunday 10 March goes back six days to 4 March, and a day
// that already is the wanted weekday comes back unchanged. Unlike the month steps, these keep the
// clock time.
TEST(DateTimeCalendar, WeekEndsKeepTheTimeOfDay) {
    const QDateTime sunday = local(2024, 3, 10, 15, 0);
    EXPECT_EQ(DateTimeUtil::mondayOfWeek(sunday), local(2024, 3, 4, 15, 0));
    EXPECT_EQ(DateTimeUtil::sundayOfWeek(sunday), sunday);
    EXPECT_EQ(DateTimeUtil::mondayOfWeek(local(2024, 3, 4, 8, 0)), local(2024, 3, 4, 8, 0));
    EXPECT_EQ(DateTimeUtil::sundayOfWeek(local(2024, 3, 4, 8, 0)), local(2024, 3, 10, 8, 0));
    // Across the spring and autumn changes the clock time stays (24-hour steps would shift it).
    EXPECT_EQ(DateTimeUtil::mondayOfWeek(local(2024, 3, 31, 15, 0)), local(2024, 3, 25, 15, 0));
    EXPECT_EQ(DateTimeUtil::mondayOfWeek(local(2024, 10, 27, 15, 0)), local(2024, 10, 21, 15, 0));
    EXPECT_EQ(DateTimeUtil::sundayOfWeek(local(2024, 10, 21, 15, 0)), local(2024, 10, 27, 15, 0));
}

TEST(DateTimeCalendar, WeekIndicesOf2025) {
    // Week 1 starts at the first Monday of the year. 1 January 2025 is a Wednesday, so that Monday
    // is the 6th.
    const QDateTime firstMonday = DateTimeUtil::yearFirstMonday(2025);
    EXPECT_EQ(firstMonday, local(2025, 1, 6));
    EXPECT_EQ(DateTimeUtil::yearFirstMonday(2024), local(2024, 1, 1));  // 1 January is a Monday
    struct Case {
        QDateTime date;
        int week;
    };
    // From the first Monday on, the index is the number of whole weeks passed plus one: 31 March
    // 2025 is 84 days after 6 January, and 84 / 7 + 1 = 13. Earlier weeks count downwards from -1:
    // 29 December 2024 lies 8 days before that Monday and gives -2.
    const std::vector<Case> cases{
        {local(2025, 1, 6), 1},          {local(2025, 1, 12, 23, 59), 1}, {local(2025, 1, 13), 2},
        {local(2025, 1, 5, 0, 0), -1},   {local(2025, 1, 5, 10, 0), 1},   {local(2024, 12, 29), -2},
        {local(2025, 3, 31, 12, 0), 13}, {local(2025, 12, 31), 52},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeUtil::dateToWeekIndex(c.date, firstMonday), c.week) << c.date.toString().toStdString();
    }
    // This form takes the first Monday from the date's own year. 1 January 2025 is therefore -1
    // and not the last week of 2024.
    EXPECT_EQ(DateTimeUtil::weekIndexOfDay(local(2025, 1, 13)), 2);
    EXPECT_EQ(DateTimeUtil::weekIndexOfDay(local(2025, 1, 1)), -1);
    EXPECT_EQ(DateTimeUtil::yearLastDayWeekIndex(2025), 52);
    // 2024 starts on a Monday and has 366 days, so 31 December is 365 days after the first Monday:
    // 365 / 7 = 52 whole weeks, plus one gives 53.
    EXPECT_EQ(DateTimeUtil::yearLastDayWeekIndex(2024), 53);
    // The inverse of the index: week 13 starts 12 * 7 = 84 days after 6 January, which is 31
    // March.
    EXPECT_EQ(DateTimeUtil::yearWeekIndexMonday(2025, 13), local(2025, 3, 31));
    // Week 13 of 2024 runs over the spring change: still whole weeks of calendar days.
    EXPECT_EQ(DateTimeUtil::yearWeekIndexMonday(2024, 14), local(2024, 4, 1));
}

TEST(DateTimeCalendar, WeekLabels) {
    // The list starts at the first Monday, so 1 to 5 January 2025 are in no label, while the last
    // week runs on into January 2026. The given suffix follows the number directly, and months and
    // days are written without leading zeros.
    const QStringList weeks = DateTimeUtil::yearWeekSelectList(2025, QStringLiteral("周"));
    // Stops the test on a wrong size, since `first`, `last` and `at` need the elements to exist.
    ASSERT_EQ(weeks.size(), 52);
    EXPECT_EQ(weeks.first(), "1周 1/6-1/12");
    EXPECT_EQ(weeks.at(1), "2周 1/13-1/19");
    EXPECT_EQ(weeks.last(), "52周 12/29-1/4");
    {
        LanguageScope zh(QStringLiteral("zh"));
        // 20 March is 73 days after 6 January: 73 / 7 = 10 whole weeks, so week 11. The leading
        // space belongs to the result in both languages.
        EXPECT_EQ(DateTimeUtil::weekNameOfYear(local(2025, 3, 20)), " 第11周");
    }
    {
        LanguageScope en(QStringLiteral("en"));
        EXPECT_EQ(DateTimeUtil::weekNameOfYear(local(2025, 3, 20)), " 11 wk");
    }
}

TEST(DateTimeCalendar, CompareToTheWholeSecond) {
    // Starting at 100 ms leaves room to add 800 ms within the same clock second, so the first two
    // comparisons must give 0 in either order.
    const QDateTime t1 = local(2024, 3, 5, 10, 0, 0, 100);
    EXPECT_EQ(DateTimeUtil::compare(t1, t1.addMSecs(800)), 0);
    EXPECT_EQ(DateTimeUtil::compare(t1.addMSecs(800), t1), 0);
    EXPECT_EQ(DateTimeUtil::compare(t1.addMSecs(1000), t1), 1);
    EXPECT_EQ(DateTimeUtil::compare(t1, t1.addMSecs(1000)), -1);
    // A null date sorts before every real date, and two nulls are equal.
    EXPECT_EQ(DateTimeUtil::compare(QDateTime(), t1), -1);
    EXPECT_EQ(DateTimeUtil::compare(t1, QDateTime()), 1);
    EXPECT_EQ(DateTimeUtil::compare(QDateTime(), QDateTime()), 0);
    EXPECT_EQ(DateTimeUtil::compare(t1, t1.toUTC()), 0);

    // Nulls are passed over, and dates within the same second tie. The first of them is kept:
    // EXPECT_EQ compares milliseconds, so it would notice if `t1` plus 500 ms came back.
    const QDateTime maxed = DateTimeUtil::max({QDateTime(), t1, t1.addMSecs(500)});
    EXPECT_EQ(maxed, t1);
    EXPECT_EQ(DateTimeUtil::max({t1, t1.addSecs(2), t1.addSecs(1)}), t1.addSecs(2));
    // `min` has to skip nulls explicitly, because `compare` puts them lowest and a null would
    // otherwise win. The dates at 1 s and 1.5 s tie, and the one listed first is returned.
    EXPECT_EQ(DateTimeUtil::min({t1.addSecs(2), QDateTime(), t1.addSecs(1), t1.addMSecs(1500)}), t1.addSecs(1));
    EXPECT_FALSE(DateTimeUtil::max({}).isValid());
    EXPECT_FALSE(DateTimeUtil::min({QDateTime(), QDateTime()}).isValid());
}

TEST(DateTimeCalendar, EndNotBeforeStart) {
    {
        LanguageScope zh(QStringLiteral("zh"));
        // The start comes first, and only the calendar days count: a start at 23:00 with an end at
        // 01:00 on the same day is accepted. No value means the range is valid; otherwise the
        // result is the message in the current language.
        EXPECT_EQ(DateTimeUtil::checkEndGreatOrEqualStartValidation(local(2024, 3, 5, 23, 0), local(2024, 3, 5, 1, 0)),
                  std::nullopt);
        EXPECT_EQ(DateTimeUtil::checkEndGreatOrEqualStartValidation(local(2024, 3, 5), local(2024, 3, 9)), std::nullopt);
        EXPECT_EQ(DateTimeUtil::checkEndGreatOrEqualStartValidation(local(2024, 3, 6), local(2024, 3, 5)),
                  std::optional<QString>("结束日期必须大于等于开始日期"));
        EXPECT_EQ(DateTimeUtil::checkEndGreatOrEqualStartValidation(QDateTime(), QDateTime()), std::nullopt);
        // A missing start accepts any end, but a set start with a missing end is refused, in line
        // with null sorting before real dates.
        EXPECT_EQ(DateTimeUtil::checkEndGreatOrEqualStartValidation(QDateTime(), local(2024, 3, 5)), std::nullopt);
        EXPECT_NE(DateTimeUtil::checkEndGreatOrEqualStartValidation(local(2024, 3, 5), QDateTime()), std::nullopt);
    }
    LanguageScope en(QStringLiteral("en"));
    EXPECT_EQ(DateTimeUtil::checkEndGreatOrEqualStartValidation(local(2024, 4, 1), local(2024, 3, 31)),
              std::optional<QString>("End Date must be great or equal than Start Date"));
}

TEST(DateTimeCalendar, DayCounts) {
    // The first date minus the second, by calendar day: 6 March 01:00 is only two hours after 5
    // March 23:00 but counts as a full day of 86400 seconds.
    EXPECT_EQ(DateTimeUtil::datePartDiffSeconds(local(2024, 3, 6, 1, 0), local(2024, 3, 5, 23, 0)), 86400);
    EXPECT_EQ(DateTimeUtil::datePartDiffSeconds(local(2024, 3, 5, 1, 0), local(2024, 3, 5, 23, 0)), 0);
    const QDateTime a = local(2024, 3, 5);
    EXPECT_EQ(DateTimeUtil::datePartDiffSeconds(a, QDateTime()), a.toMSecsSinceEpoch());
    EXPECT_EQ(DateTimeUtil::datePartDiffSeconds(QDateTime(), a), -a.toMSecsSinceEpoch());
    EXPECT_EQ(DateTimeUtil::datePartDiffSeconds(QDateTime(), QDateTime()), 0);

    EXPECT_DOUBLE_EQ(DateTimeUtil::durationDays(local(2024, 3, 5, 8, 0), local(2024, 3, 5, 20, 0)), 1.0);
    // Both end days count in full. From 1 March 23:00 to 3 March 01:00 only 26 hours pass, yet
    // three days are touched, so the result is 3.
    EXPECT_DOUBLE_EQ(DateTimeUtil::durationDays(local(2024, 3, 1, 23, 0), local(2024, 3, 3, 1, 0)), 3.0);
    // Ranges over the spring and autumn changes count whole days.
    EXPECT_DOUBLE_EQ(DateTimeUtil::durationDays(local(2024, 3, 30), local(2024, 4, 1)), 3.0);
    // Where clocks go back on 27 October these three days last 73 hours, so dividing the elapsed
    // hours by 24 would give about 3.04.
    EXPECT_DOUBLE_EQ(DateTimeUtil::durationDays(local(2024, 10, 26), local(2024, 10, 28)), 3.0);
    EXPECT_EQ(DateTimeUtil::duration(local(2024, 3, 1), local(2024, 3, 1)), std::chrono::hours(24));
}

}  // namespace
