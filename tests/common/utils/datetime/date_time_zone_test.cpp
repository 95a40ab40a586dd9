/*
 * Checks the conversions between instants, the server's UTC+8 text and device-local values, and
 * then the numeric forms of a date. Expected instants are built in UTC by one helper, so they do
 * not move with the zone of the machine; a second helper opens the few checks that hold in Berlin
 * only. Instant and time spec are checked separately, because QDateTime compares equal for the
 * same instant whatever spec it carries.
 */
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "tests/common/utils/datetime/date_test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

// These run under TZ=Asia/Shanghai and TZ=Europe/Berlin (see CMakeLists.txt); the expectations
// hold in any zone, and the Berlin-only checks pin the daylight-saving behaviour.
namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

bool runningInBerlin() {
    return QTimeZone::systemTimeZoneId() == "Europe/Berlin";
}

TEST(DateTimeZone, InstantToServerTextInWinterAndSummer) {
    // The server's clock is UTC+8 all year, whatever the device's current offset is.
    struct Case {
        QDateTime instant;
        QString text;
    };
    // The text is the UTC time plus eight hours, carried over the date where needed: 16:00 on 31
    // December 2024 becomes 00:00 on 1 January 2025.
    const std::vector<Case> cases{
        {utc(2024, 3, 5, 6, 5, 9), "2024/03/05 14:05:09"},
        {utc(2024, 7, 5, 6, 5, 9), "2024/07/05 14:05:09"},
        {utc(2024, 3, 31, 0, 59, 59), "2024/03/31 08:59:59"},  // one second before the March change
        {utc(2024, 3, 31, 1, 0, 0), "2024/03/31 09:00:00"},    // the change itself (01:00 UTC)
        {utc(2024, 3, 30, 18, 30), "2024/03/31 02:30:00"},     // a time of Berlin's missing hour
        {utc(2024, 10, 27, 0, 30), "2024/10/27 08:30:00"},
        {utc(2024, 12, 31, 16, 0), "2025/01/01 00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeHelper::toZone8Text(c.instant), c.text) << c.text.toStdString();
        // The same instant handed over as a local value must give the same text, so the conversion
        // has to go by the instant and not by the fields of its argument.
        EXPECT_EQ(DateTimeHelper::toZone8Text(c.instant.toLocalTime()), c.text) << c.text.toStdString();
        const QDateTime back = DateTimeHelper::fromZone8Text(c.text);
        EXPECT_EQ(back.toMSecsSinceEpoch(), c.instant.toMSecsSinceEpoch()) << c.text.toStdString();
        EXPECT_EQ(back.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(DateTimeHelper::toZone8Text(back), c.text);
    }
}

TEST(DateTimeZone, ZoneConversionsKeepTheInstant) {
    const QDateTime wall = DateTimeHelper::fromUTCToZone8(utc(2024, 3, 5, 6, 5, 9));
    EXPECT_EQ(DateTimeUtil::formatDateTimeString(wall), "2024/03/05 14:05:09");
    // This equality compares instants only and would also pass for a local result, which is why
    // the next line checks the spec.
    EXPECT_EQ(DateTimeHelper::fromZone8ToUTC(wall), utc(2024, 3, 5, 6, 5, 9));
    EXPECT_EQ(DateTimeHelper::fromZone8ToUTC(wall).timeSpec(), Qt::UTC);
    // A wall-clock value read as a plain local value (as a lenient reader gives it) converts the same.
    const QDateTime readLocally(QDate(2024, 7, 5), QTime(14, 5, 9), Qt::LocalTime);
    // Only the fields count here, not the local spec: 14:05:09 is taken as UTC+8 and gives
    // 06:05:09 UTC. Converting the value as it stands would give 12:05:09 UTC in Berlin.
    EXPECT_EQ(DateTimeHelper::fromZone8ToLocal(readLocally).toUTC(), utc(2024, 7, 5, 6, 5, 9));
    EXPECT_EQ(DateTimeHelper::fromZone8ToLocal(readLocally).timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(DateTimeHelper::fromZone8ToLocal(QDateTime()).isValid());
    EXPECT_FALSE(DateTimeHelper::fromZone8Text("2024/13/01 10:00:00").isValid());
    EXPECT_FALSE(DateTimeHelper::fromZone8Text("").isValid());
    EXPECT_EQ(DateTimeHelper::fromZone8Text("2024-03-05T14:05").toUTC(), utc(2024, 3, 5, 6, 5));
}

TEST(DateTimeZone, LocalSideAcrossTheMarchChange) {
    const QDateTime before = DateTimeHelper::fromZone8Text("2024/03/31 08:30:00");
    const QDateTime after = DateTimeHelper::fromZone8Text("2024/03/31 10:30:00");
    // secsTo counts elapsed time, so the two hours between the server texts stay two hours even
    // where the local clock jumps in between.
    EXPECT_EQ(before.secsTo(after), 2 * 3600);
    if (runningInBerlin()) {
        // 08:30 at UTC+8 is 00:30 UTC, which is 01:30 in Berlin's winter time; 10:30 is 02:30 UTC,
        // after the change, hence 04:30 in summer time.
        EXPECT_EQ(DateTimeUtil::formatDateTimeString(before), "2024/03/31 01:30:00");
        EXPECT_EQ(DateTimeUtil::formatDateTimeString(after), "2024/03/31 04:30:00");
    } else if (QTimeZone::systemTimeZoneId() == "Asia/Shanghai") {
        EXPECT_EQ(DateTimeUtil::formatDateTimeString(before), "2024/03/31 08:30:00");
        EXPECT_EQ(DateTimeUtil::formatDateTimeString(after), "2024/03/31 10:30:00");
    }
}

TEST(DateTimeZone, ForeignZoneWallClock) {
    const QDateTime instant = utc(2024, 3, 5, 6, 5, 9);
    struct Case {
        int minutes;
        QString text;
    };
    // Offsets are minutes east of UTC and need not be whole hours: -210 takes 06:05:09 back by
    // 3:30 to 02:35:09, and 345 moves it on by 5:45 to 11:50:09.
    const std::vector<Case> cases{{0, "2024/03/05 06:05:09"}, {480, "2024/03/05 14:05:09"},
                                  {-210, "2024/03/05 02:35:09"}, {345, "2024/03/05 11:50:09"}};
    for (const auto& c : cases) {
        const QDateTime wall = DateTimeHelper::fromUTCToTimeZone(instant, c.minutes);
        EXPECT_EQ(DateTimeUtil::formatDateTimeString(wall), c.text) << c.minutes;
        EXPECT_EQ(wall.toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    }
    const QDateTime localValue = DateTimeHelper::fromUTCToTimeZone(instant);
    EXPECT_EQ(localValue.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(localValue, instant);
}

TEST(DateTimeZone, NumericForms) {
    const QDateTime t = local(2024, 3, 5, 14, 5, 9, 123);
    EXPECT_EQ(DateTimeHelper::intDate(t), 20240305);
    // Twelve digits do not fit into 32 bits, so this form needs a 64-bit result.
    EXPECT_EQ(DateTimeHelper::intMinuteDate(t), 202403051405LL);
    EXPECT_EQ(DateTimeHelper::secondsOfDay(t), 14 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(DateTimeHelper::miliSecondsOfDay(t), (14 * 3600 + 5 * 60 + 9) * 1000LL + 123);
    EXPECT_EQ(DateTimeHelper::durationOfDay(t), std::chrono::milliseconds((14 * 3600 + 5 * 60 + 9) * 1000LL + 123));
    EXPECT_EQ(DateTimeHelper::datePart(t), local(2024, 3, 5));
    // The fields of a UTC+8 value are its own, not the device's.
    const QDateTime wall = DateTimeHelper::fromUTCToZone8(utc(2024, 3, 4, 20, 0));
    // 20:00 UTC on 4 March is 04:00 on 5 March at UTC+8. In Berlin the device's own date would
    // still be the 4th.
    EXPECT_EQ(DateTimeHelper::intDate(wall), 20240305);
    EXPECT_EQ(DateTimeHelper::datePart(wall), local(2024, 3, 5));
}

}  // namespace
