/*
 * Checks the computed solar terms against published values: the dates of three years, two moments
 * to within two minutes, and names and longitudes by index. The index runs from 0 for 小寒 to 23 for
 * 冬至 and is the same in the table and in the calls.
 */
#include "common/utils/lunar/solar_term.h"

#include <gtest/gtest.h>

namespace {

// Published almanac dates (China time) of the 24 terms, 小寒 first.
struct YearTerms {
    int year;
    // Pairs of month and day, the position being the term's index.
    int monthDay[SolarTerm::count][2];
};

const YearTerms kReference[] = {
    {2023, {{1, 5}, {1, 20}, {2, 4}, {2, 19}, {3, 6}, {3, 21}, {4, 5}, {4, 20}, {5, 6}, {5, 21}, {6, 6}, {6, 21},
            {7, 7}, {7, 23}, {8, 8}, {8, 23}, {9, 8}, {9, 23}, {10, 8}, {10, 24}, {11, 8}, {11, 22}, {12, 7}, {12, 22}}},
    {2024, {{1, 6}, {1, 20}, {2, 4}, {2, 19}, {3, 5}, {3, 20}, {4, 4}, {4, 19}, {5, 5}, {5, 20}, {6, 5}, {6, 21},
            {7, 6}, {7, 22}, {8, 7}, {8, 22}, {9, 7}, {9, 22}, {10, 8}, {10, 23}, {11, 7}, {11, 22}, {12, 6}, {12, 21}}},
    {2025, {{1, 5}, {1, 20}, {2, 3}, {2, 18}, {3, 5}, {3, 20}, {4, 4}, {4, 20}, {5, 5}, {5, 21}, {6, 5}, {6, 21},
            {7, 7}, {7, 22}, {8, 7}, {8, 23}, {9, 7}, {9, 23}, {10, 8}, {10, 23}, {11, 7}, {11, 22}, {12, 7}, {12, 21}}},
};

TEST(SolarTerm, DatesMatchThePublishedAlmanacForThreeYears) {
    for (const auto& y : kReference) {
        for (int i = 0; i < SolarTerm::count; ++i) {
            const QDate expected(y.year, y.monthDay[i][0], y.monthDay[i][1]);
            EXPECT_EQ(SolarTerm::date(y.year, i), expected)
                << y.year << " " << SolarTerm::name(i).toStdString() << " at "
                << SolarTerm::moment(y.year, i).toString(Qt::ISODate).toStdString();
            EXPECT_EQ(SolarTerm::indexOn(expected), i);
            // Terms lie about 15 days apart, so the day after one is no term and gives -1.
            EXPECT_EQ(SolarTerm::indexOn(expected.addDays(1)), -1);
        }
    }
}

TEST(SolarTerm, MomentsNearMidnightFallOnTheChinaDay) {
    // 立春 2025 came at 22:10 Beijing time (14:10 UTC) on 3 February: the UTC+8 day, not the UTC one,
    // and close enough to the next day that a crude model would slip.
    const QDateTime lichun = SolarTerm::moment(2025, 2);
    // Both sides are seconds since the epoch, so the time zone the moment is expressed in does not
    // matter here.
    EXPECT_NEAR(lichun.toSecsSinceEpoch(), QDateTime(QDate(2025, 2, 3), QTime(14, 10), Qt::UTC).toSecsSinceEpoch(), 120);
    // The March equinox of 2024: 03:06 UTC on 20 March.
    EXPECT_NEAR(SolarTerm::moment(2024, 5).toSecsSinceEpoch(),
                QDateTime(QDate(2024, 3, 20), QTime(3, 6), Qt::UTC).toSecsSinceEpoch(), 120);
}

TEST(SolarTerm, NamesAndLongitudes) {
    EXPECT_EQ(SolarTerm::name(0), QStringLiteral("小寒"));
    EXPECT_EQ(SolarTerm::name(2), QStringLiteral("立春"));
    EXPECT_EQ(SolarTerm::name(23), QStringLiteral("冬至"));
    // Index 24 is one past the last term and gives an empty name.
    EXPECT_TRUE(SolarTerm::name(24).isEmpty());
    // Steps of 15 degrees from 285 at index 0, wrapping at 360: 285 + 2 * 15 = 315, index 5
    // reaches 360 and so 0, and index 23 gives 630 - 360 = 270.
    EXPECT_DOUBLE_EQ(SolarTerm::longitude(2), 315.0);
    EXPECT_DOUBLE_EQ(SolarTerm::longitude(5), 0.0);
    EXPECT_DOUBLE_EQ(SolarTerm::longitude(23), 270.0);
}

}  // namespace
