/*
 * Checks the label of a calendar day, which is a festival, a solar term, the name of a lunar month
 * on its first day, or else the lunar day, and the cache of labels behind it. The table picks
 * dates where several of these meet or where a rule just fails to apply. The cache is static and
 * its content depends on the order of reads, so the fixture clears it before and after each test.
 */
#include "common/utils/lunar/date_chinese_util.h"

#include <gtest/gtest.h>

namespace {

// `why` is printed with the date when a row fails and plays no part in the comparison.
struct LabelCase {
    QDate date;
    DateChineseKind kind;
    const char* name;
    const char* why;
};

class DateChineseUtilTest : public ::testing::Test {
protected:
    void SetUp() override { DateChineseUtil::clearCache(); }
    void TearDown() override { DateChineseUtil::clearCache(); }
};

// A rule by weekday depends on the place in the month: 18 March 2024 is not the last Monday, since
// 18 + 7 = 25 is still in March, while 25 + 7 runs into April.
TEST_F(DateChineseUtilTest, LabelsByPrecedence) {
    const LabelCase cases[] = {
        {QDate(2014, 1, 1), DateChineseKind::festival, "元旦节", "also 腊月初一: the festival wins"},
        {QDate(2018, 10, 1), DateChineseKind::festival, "国庆节", "also the first Monday: the fixed date wins"},
        {QDate(2024, 5, 12), DateChineseKind::festival, "母亲节", "second Sunday of May"},
        {QDate(2024, 5, 5), DateChineseKind::jieQi, "立夏", "first Sunday of May is no festival"},
        {QDate(2023, 5, 21), DateChineseKind::festival, "助残日", "third Sunday of May, also 小满; prefix dropped"},
        {QDate(2020, 6, 21), DateChineseKind::festival, "父亲节", "also 夏至 and 五月初一"},
        {QDate(2024, 3, 25), DateChineseKind::festival, "中小学生安全教育日", "last Monday of March"},
        {QDate(2024, 3, 18), DateChineseKind::day, "初九", "a Monday of March with seven days after it"},
        {QDate(2024, 11, 28), DateChineseKind::festival, "感恩节", "fourth Thursday of November"},
        {QDate(2024, 9, 21), DateChineseKind::festival, "全民国防教育日", "third Saturday of September"},
        {QDate(2024, 10, 7), DateChineseKind::festival, "世界住房日", "first Monday of October"},
        {QDate(2024, 2, 4), DateChineseKind::jieQi, "立春", "solar term"},
        {QDate(2024, 12, 21), DateChineseKind::jieQi, "冬至", "solar term"},
        {QDate(2024, 2, 10), DateChineseKind::month, "正月", "Spring Festival is not labelled as a festival"},
        {QDate(2024, 2, 24), DateChineseKind::day, "十五", "正月十五"},
        {QDate(2024, 2, 9), DateChineseKind::day, "三十", "腊月三十"},
        {QDate(2023, 3, 22), DateChineseKind::month, "闰二月", "leap month"},
        {QDate(2025, 7, 25), DateChineseKind::month, "闰六月", "leap month"},
        {QDate(2023, 12, 13), DateChineseKind::month, "冬月", "eleventh month"},
        {QDate(2024, 1, 11), DateChineseKind::month, "腊月", "twelfth month"},
        {QDate(2024, 1, 31), DateChineseKind::day, "廿一", "腊月廿一"},
    };
    for (const auto& c : cases) {
        const DateChinese label = DateChineseUtil::get(c.date);
        EXPECT_EQ(label.name(), QString::fromUtf8(c.name)) << c.date.toString(Qt::ISODate).toStdString() << ": " << c.why;
        EXPECT_EQ(label.kind(), c.kind) << c.date.toString(Qt::ISODate).toStdString() << ": " << c.why;
    }
}

TEST_F(DateChineseUtilTest, NameDropsNationalAndInternationalPrefixes) {
    EXPECT_EQ(DateChinese(DateChineseKind::festival, QStringLiteral("全国助残日")).name(), QStringLiteral("助残日"));
    // Prefixes are taken off one after another until none is left: 国际, 中国 and 全国 go, 日 stays.
    EXPECT_EQ(DateChinese(DateChineseKind::festival, QStringLiteral("国际中国全国日")).name(), QStringLiteral("日"));
    EXPECT_EQ(DateChinese().kind(), DateChineseKind::none);
}

TEST_F(DateChineseUtilTest, DateTimeOverloadUsesTheCalendarDay) {
    // One minute before midnight still counts as 4 February.
    EXPECT_EQ(DateChineseUtil::get(QDateTime(QDate(2024, 2, 4), QTime(23, 59))).name(), QStringLiteral("立春"));
}

TEST_F(DateChineseUtilTest, KeepsTheLast150DaysAndRecomputesTheOldest) {
    const QDate first(2024, 1, 1);
    // Fills the cache exactly, with days 0 to 149, and pushes nothing out.
    for (int i = 0; i < DateChineseUtil::cacheCapacity; ++i) {
        DateChineseUtil::get(first.addDays(i));
    }
    EXPECT_TRUE(DateChineseUtil::isCached(first));
    // A read makes the first day the most recent one, so the 151st day pushes out the second.
    DateChineseUtil::get(first);
    DateChineseUtil::get(first.addDays(150));
    EXPECT_TRUE(DateChineseUtil::isCached(first));
    EXPECT_FALSE(DateChineseUtil::isCached(first.addDays(1)));

    // Not read again: the oldest goes, and comes back with the same label when asked.
    DateChineseUtil::clearCache();
    // One day more than the capacity because of `<=`, so the day read first is pushed out.
    for (int i = 0; i <= DateChineseUtil::cacheCapacity; ++i) {
        DateChineseUtil::get(first.addDays(i));
    }
    EXPECT_FALSE(DateChineseUtil::isCached(first));
    // Recomputing puts the first day back in as the newest, which costs the second day its place,
    // as it is the oldest by then.
    EXPECT_EQ(DateChineseUtil::get(first).name(), QStringLiteral("元旦节"));
    EXPECT_TRUE(DateChineseUtil::isCached(first));
    EXPECT_FALSE(DateChineseUtil::isCached(first.addDays(1)));
}

}  // namespace
