/*
 * Pins how duration texts are parsed, how durations turn into field lists, times of day and text,
 * and how a selected date range tests and counts days. A field list holds days, hours, minutes,
 * seconds and milliseconds in that order. Parsing to a list and parsing to a duration are checked
 * apart, because the list may keep fields as typed while a duration is a single sum. One test sets
 * a fake clock, since a time of day without a date takes its day from the current one.
 */
#include "common/utils/datetime/date_time_select_range.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/datetime/duration_range.h"
#include "tests/common/utils/datetime/date_test_support.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using List = QList<qint64>;

TEST(Duration, ParseDurationText) {
    struct Case {
        QString text;
        std::optional<List> expected;
    };
    // A leading minus applies to each field given, so "-1 2:30" is -1, -2, -30. Fields typed with
    // colons are kept and not carried: "24:00" stays 24 hours. A plain number is a count of days
    // that goes through a duration, so "1.5" is 36 hours and becomes 1 day and 12 hours.
    const std::vector<Case> cases{
        {"+08:00", List{0, 8, 0, 0, 0}},
        {"-03:30", List{0, -3, -30, 0, 0}},
        {" - 03:30 ", List{0, -3, -30, 0, 0}},
        {"1 2:30", List{1, 2, 30, 0, 0}},
        {"-1 2:30", List{-1, -2, -30, 0, 0}},
        {"x 2:30", List{0, 2, 30, 0, 0}},
        {"1.5", List{1, 12, 0, 0, 0}},
        {"-0.5", List{0, 12, 0, 0, 0}},  // toList of minus twelve hours keeps its fields non-negative
        {"3", List{3, 0, 0, 0, 0}},
        {"24:00", List{0, 24, 0, 0, 0}},
        {"0:00", List{0, 0, 0, 0, 0}},
        {"1/2/3.4", List{0, 1, 2, 3, 4}},
        {"12 : 5", List{12, 0, 5, 0, 0}},  // the first blank separates the day count
        {"8:ab", List{0, 8, 0, 0, 0}},
        {"12:-5", std::nullopt},
        {"--1:00", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"nan", std::nullopt},
        {"1e300", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeUtil::parseDurationText(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(Duration, ParseDuration) {
    EXPECT_EQ(DateTimeUtil::parseDuration("-03:30"), std::optional<Duration>(-(3h + 30min)));
    EXPECT_EQ(DateTimeUtil::parseDuration("1 2:30"), std::optional<Duration>(24h + 2h + 30min));
    EXPECT_EQ(DateTimeUtil::parseDuration("1.5"), std::optional<Duration>(36h));
    EXPECT_EQ(DateTimeUtil::parseDuration("12:-5"), std::nullopt);
    EXPECT_EQ(DateTimeUtil::parseDuration(""), std::nullopt);
    EXPECT_EQ(DateTimeUtil::parseDuration(QString()), std::nullopt);
}

TEST(Duration, ListForm) {
    const Duration d = 36h + 500ms;
    EXPECT_EQ(DurationHelper::toList(d), (List{1, 12, 0, 0, 500}));
    EXPECT_EQ(DurationHelper::fromList(DurationHelper::toList(d)), d);
    // Days are cut toward zero and the lower fields are taken modulo their unit, which leaves them
    // non-negative: -3 hours give 21, and -210 minutes give 30. A negative duration therefore does
    // not come back from its list: {-2, 23} would sum to -25 hours, not -49.
    EXPECT_EQ(DurationHelper::toList(-(3h + 30min)), (List{0, 21, 30, 0, 0}));
    EXPECT_EQ(DurationHelper::toList(-(49h)), (List{-2, 23, 0, 0, 0}));
    // Fields left out at the end count as zero.
    EXPECT_EQ(DurationHelper::fromList({1, 2}), 26h);
    EXPECT_EQ(DurationHelper::fromList({}), Duration(0));
    EXPECT_DOUBLE_EQ(DurationHelper::toDays(36h), 1.5);
}

TEST(Duration, TimeOfDay) {
    FakeClock clock(local(2024, 3, 1, 12, 0));
    // Without a date the day comes from the clock, here 1 March 2024.
    EXPECT_EQ(DurationHelper::toTime(8h + 30min), local(2024, 3, 1, 8, 30));
    EXPECT_EQ(DurationHelper::toTime(24h, QDate(2024, 3, 5)), local(2024, 3, 6));
    EXPECT_EQ(DurationHelper::toTime(-1h, QDate(2024, 3, 5)), local(2024, 3, 4, 23, 0));
    // On the day of the spring change 10:00 is still 10:00.
    EXPECT_EQ(DurationHelper::toTime(10h, QDate(2024, 3, 31)), local(2024, 3, 31, 10, 0));
}

TEST(Duration, TextForms) {
    // Hours are neither padded nor wrapped at 24, and the fraction has six digits, down to
    // microseconds.
    EXPECT_EQ(DurationRange(0h, 24h).toString(), "[0:00:00.000000, 24:00:00.000000]");
    EXPECT_EQ(DurationRange(8h + 5min + 3s + 250ms, 26h + 1us).toString(), "[8:05:03.250000, 26:00:00.000001]");
    EXPECT_EQ(DurationHelper::toText(-(30min)), "-0:30:00.000000");
}

TEST(DateTimeSelectRangeTest, InRange) {
    const QDateTime begin = local(2024, 3, 5, 10, 0, 0, 0);
    const QDateTime end = local(2024, 3, 5, 18, 0);
    const DateTimeSelectRange range(begin, end);
    // The bounds work in whole seconds: 400 ms before the begin and 999 ms after the end still
    // count as inside, a full second does not.
    EXPECT_TRUE(range.inRange(begin.addMSecs(-400)));  // same second as begin
    EXPECT_TRUE(range.inRange(local(2024, 3, 5, 12, 0)));
    EXPECT_TRUE(range.inRange(end.addMSecs(999)));
    EXPECT_FALSE(range.inRange(begin.addSecs(-1)));
    EXPECT_FALSE(range.inRange(end.addSecs(1)));
    EXPECT_FALSE(range.inRange(QDateTime()));

    const DateTimeSelectRange noEnd(begin, QDateTime());
    // A missing end refuses even the begin itself, whereas a missing begin opens the range
    // downwards and lets an invalid date through too.
    EXPECT_FALSE(noEnd.inRange(begin));
    EXPECT_FALSE(noEnd.inRange(local(2030, 1, 1)));
    const DateTimeSelectRange noBegin(QDateTime(), end);
    EXPECT_TRUE(noBegin.inRange(local(1930, 1, 1)));
    EXPECT_TRUE(noBegin.inRange(QDateTime()));
}

TEST(DateTimeSelectRangeTest, DaysAndText) {
    DateTimeSelectRange range(local(2024, 3, 1, 9, 0), local(2024, 3, 3, 8, 0));
    // Calendar days are counted with both ends included: only 47 hours lie between these two
    // times, yet they touch 1, 2 and 3 March.
    EXPECT_EQ(range.totalDays(), std::optional<double>(3.0));
    EXPECT_EQ(range.toString(), "2024-03-01 09:00:00.000 - 2024-03-03 08:00:00.000");
    range.setOneDay(local(2024, 3, 7, 12, 0));
    EXPECT_EQ(range.totalDays(), std::optional<double>(1.0));
    EXPECT_EQ(range.begin, range.end);
    range.clear();
    EXPECT_EQ(range.totalDays(), std::nullopt);
    EXPECT_EQ(range.toString(), "null - null");
}

}  // namespace
