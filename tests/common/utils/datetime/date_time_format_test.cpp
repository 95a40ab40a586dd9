/*
 * Checks the texts made from dates (fixed patterns, weekday and month names, ranges, descriptions
 * relative to now) and the reading of typed times back into dates. Names and relative texts follow
 * the current language, so those tests set it with a LanguageScope first. The current time reaches
 * the code either as an argument or through the clock, which FakeClock holds still; tests that use
 * neither must not depend on the day they run. Null dates give empty text throughout.
 */
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "tests/common/utils/datetime/date_test_support.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

namespace {

// The single-digit month, day, minute and second show whether a format pads with zeros, and hour
// 14 shows the 24-hour clock.
const QDateTime example = local(2024, 3, 5, 14, 5, 9, 123);

TEST(DateTimeFormat, FieldFormatsOfTheExample) {
    LanguageScope zh(QStringLiteral("zh"));
    EXPECT_EQ(DateTimeUtil::formatDateTimeString(example), "2024/03/05 14:05:09");
    EXPECT_EQ(DateTimeUtil::formatDateTimeString(example, {.showYear = false}), "03/05 14:05:09");
    // Options that are not named keep their defaults, so each call shows only what it changes.
    // Designated initializers must follow the order in which the fields are declared.
    EXPECT_EQ(DateTimeUtil::formatDateTimeString(example, {.dateLinker = "-", .timeLinker = ".", .showSecond = false}),
              "2024-03-05 14.05");
    EXPECT_EQ(DateTimeUtil::formatFullDateTimeMinute(example), "2024/03/05 14:05");
    EXPECT_EQ(DateTimeUtil::formatFullDateTimeMinute(example, {.dateLinker = "", .dateTimeLinker = "", .timeLinker = ""}),
              "202403051405");
    EXPECT_EQ(DateTimeUtil::formatDateString(example), "2024/03/05");
    EXPECT_EQ(DateTimeUtil::formatDateString(example, false), "03/05");
    EXPECT_EQ(DateTimeUtil::formatTimeString(example), "14:05:09");
    EXPECT_EQ(DateTimeUtil::formatTimeString(example, false), "14:05");
    EXPECT_EQ(DateTimeUtil::formatYearMonth(example), "2024/03");
    // The two formats differ for years below 1000: this one writes the year as it is, while
    // `formatDateString` pads it to four digits.
    EXPECT_EQ(DateTimeUtil::formatYearMonthDay(local(987, 1, 2)), "987/01/02");
    EXPECT_EQ(DateTimeUtil::formatDateString(local(987, 1, 2)), "0987/01/02");
    EXPECT_EQ(DateTimeHelper::toFullCompact(example), "20240305140509123");
}

// A null QString equals "" in Qt, so these checks hold for a null result as well as for an empty
// one.
TEST(DateTimeFormat, NullValuesGiveEmptyText) {
    const QDateTime none;
    EXPECT_EQ(DateTimeUtil::formatDateTimeString(none), "");
    EXPECT_EQ(DateTimeUtil::formatFullDateTimeMinute(none), "");
    EXPECT_EQ(DateTimeUtil::formatDateString(none), "");
    EXPECT_EQ(DateTimeUtil::formatTimeString(none), "");
    EXPECT_EQ(DateTimeUtil::formatMMDDDate(none), "");
    EXPECT_EQ(DateTimeUtil::formatYearMonthDay(none), "");
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(none), "");
}

TEST(DateTimeFormat, WeekdayNamesFollowTheLanguageAtOnce) {
    {
        LanguageScope zh(QStringLiteral("zh"));
        EXPECT_EQ(DateTimeUtil::formatMMDDDate(example), "03/05 周二");
        // Each list element is translated by itself: M gives the short month name, MM the long one
        // and DD the weekday name, not the day number. Other pieces, such as the bar, are copied
        // as they are.
        EXPECT_EQ(DateTimeUtil::localeFormatDate(example, {"M", "|", "MM", "|", "DD"}), "3月|三月|星期二");
    }
    {
        LanguageScope en(QStringLiteral("en"));
        EXPECT_EQ(DateTimeUtil::formatMMDDDate(example), "03/05 Tue");
        EXPECT_EQ(DateTimeUtil::localeFormatDate(example, {"M", "|", "MM", "|", "DD"}), "Mar|March|Tuesday");
    }
}

TEST(DateTimeFormat, FormatDateRange) {
    const QDateTime mar1 = local(2024, 3, 1);
    const QDateTime mar31 = local(2024, 3, 31, 23, 59);
    struct Case {
        QList<QDateTime> dates;
        QString linker;
        // Three states: no value writes the end year only when it differs from the start year,
        // while true and false force it on or off.
        std::optional<bool> showEndYear;
        QString expected;
    };
    // The start decides whether there is any text. Without it the result is empty even if an end
    // is given; without an end the linker stays, as in "2024/03/01 - ".
    const std::vector<Case> cases{
        {{mar1, mar31}, " - ", std::nullopt, "2024/03/01 - 03/31"},
        {{mar1, mar31}, " - ", true, "2024/03/01 - 2024/03/31"},
        {{local(2023, 12, 25), local(2024, 1, 5)}, " - ", std::nullopt, "2023/12/25 - 2024/01/05"},
        {{local(2023, 12, 25), local(2024, 1, 5)}, " - ", false, "2023/12/25 - 01/05"},
        {{mar1, mar31}, "-", true, "2024/03/01-2024/03/31"},
        {{mar1}, " - ", std::nullopt, "2024/03/01 - "},
        {{mar1, QDateTime()}, " - ", std::nullopt, "2024/03/01 - "},
        {{}, " - ", std::nullopt, ""},
        {{QDateTime(), mar31}, " - ", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeUtil::formatDateRange(c.dates, c.linker, c.showEndYear), c.expected) << c.expected.toStdString();
    }
}

// Keeps both languages beside the same time, so a new row cannot cover one language and forget the
// other.
struct RelativeCase {
    QDateTime time;
    QString zh;
    QString en;
};

// Now is Tuesday 5 March 2024, 14:05.
std::vector<RelativeCase> relativeCases() {
    // The form depends on calendar days, not on hours passed: 4 March 23:59 is only about 14 hours
    // before now but already reads as yesterday. Going further back, the rows move from the
    // weekday to month and day, and then to the full date for another year.
    return {
        {local(2024, 3, 5, 14, 5), "14:05", "14:05"},
        {local(2024, 3, 5, 0, 30), "00:30", "00:30"},  // the hour after midnight is 00, never 24
        {local(2024, 3, 6, 9, 0), "09:00", "09:00"},  // later than today still counts as today
        {local(2024, 3, 4, 0, 30), "昨天 00:30", "Yesterday 00:30"},
        {local(2024, 3, 4, 23, 59), "昨天 23:59", "Yesterday 23:59"},
        {local(2024, 3, 3, 10, 15), "星期日 10:15", "Sunday 10:15"},
        {local(2024, 2, 27, 9, 15), "星期二 09:15", "Tuesday 09:15"},  // seven days back: weekday
        {local(2024, 2, 26, 9, 15), "2月26日 09:15", "Feb26 09:15"},   // eight days back: month and day
        {local(2024, 1, 1, 0, 5), "1月1日 00:05", "Jan1 00:05"},
        {local(2023, 12, 25, 14, 5), "2023/12/25 14:05", "2023/12/25 14:05"},
    };
}

TEST(DateTimeFormat, RelativeDescriptionAgainstNow) {
    const QDateTime now = local(2024, 3, 5, 14, 5);
    {
        LanguageScope zh(QStringLiteral("zh"));
        for (const auto& c : relativeCases()) {
            EXPECT_EQ(DateTimeUtil::toRelativeDesc(c.time, now), c.zh) << c.zh.toStdString();
        }
    }
    {
        LanguageScope en(QStringLiteral("en"));
        for (const auto& c : relativeCases()) {
            EXPECT_EQ(DateTimeUtil::toRelativeDesc(c.time, now), c.en) << c.en.toStdString();
        }
    }
}

TEST(DateTimeFormat, RelativeDescriptionReadsTheClockAndLocalDay) {
    LanguageScope zh(QStringLiteral("zh"));
    // The calls below pass no current time, so the description is worked out against this clock.
    FakeClock clock(local(2024, 3, 5, 14, 5));
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(local(2024, 3, 4, 8, 0)), "昨天 08:00");
    // An instant given in UTC is described by its local day.
    const QDateTime utc = local(2024, 3, 4, 8, 0).toUTC();
    // In a zone nine hours ahead of UTC the value's own fields read 3 March 23:00. Without
    // conversion to local time the text would name a weekday instead of yesterday.
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(utc), "昨天 08:00");
}

TEST(DateTimeFormat, RelativeDescriptionFollowsALanguageSwitchAtOnce) {
    LanguageScope zh(QStringLiteral("zh"));
    const QDateTime now = local(2024, 3, 5, 14, 5);
    const QDateTime weekday = local(2024, 3, 3, 10, 15);
    const QDateTime monthDay = local(2024, 2, 20, 9, 0);
    // Both patterns are used once before the switch, so that anything kept from the first language
    // would show up in the checks after it.
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(weekday, now), "星期日 10:15");
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(monthDay, now), "2月20日 09:00");
    // Switched while running, as the language page does: every pattern writes the new language.
    LanguageScope::switchLanguage(QStringLiteral("en"));
    EXPECT_EQ(DateTimeUtil::formatMMDDDate(example), "03/05 Tue");
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(weekday, now), "Sunday 10:15");
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(monthDay, now), "Feb20 09:00");
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(local(2024, 3, 4, 8, 0), now), "Yesterday 08:00");
    // Switching back checks the other direction, where texts kept from English would show.
    LanguageScope::switchLanguage(QStringLiteral("zh"));
    EXPECT_EQ(DateTimeUtil::toRelativeDesc(weekday, now), "星期日 10:15");
}

TEST(DateTimeFormat, ParseTime) {
    // `parseTime` receives only a time, so the date of its result comes from the clock's day, here
    // 1 March.
    FakeClock clock(local(2024, 3, 1, 12, 0));
    struct Case {
        QString text;
        QDateTime expected;
    };
    // Dot and colon both separate the parts, spaces are ignored, and a part that is absent or not
    // a number counts as zero. Values too large carry over instead of failing: 23:90 is 23 hours
    // plus 90 minutes, which gives 00:30 on 2 March. Blank text gives a null date.
    const std::vector<Case> cases{
        {"8.30", local(2024, 3, 1, 8, 30)},
        {" 8 : 30 ", local(2024, 3, 1, 8, 30)},
        {"08:30:15", local(2024, 3, 1, 8, 30, 15)},
        {"7", local(2024, 3, 1, 7, 0)},
        {"8:x", local(2024, 3, 1, 8, 0)},
        {"25:00", local(2024, 3, 2, 1, 0)},
        {"23:90", local(2024, 3, 2, 0, 30)},
        {"", QDateTime()},
        {"   ", QDateTime()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeUtil::parseTime(c.text), c.expected) << c.text.toStdString();
    }
}

}  // namespace
