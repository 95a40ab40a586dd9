/*
 * Checks the labels that join a statistics range, such as month or week, with a charge kind. Short
 * and full wording are compared in English and Chinese, along with the titles that end in a colon.
 * The language has to be set before the label is asked for.
 */
#include "app/core/network_api/charge/statistics_range_type.h"
#include "tests/app/core/network_api/family_fixture.h"

namespace {

class StatisticsRangeTypeTest : public FamilyFixture {};

TEST_F(StatisticsRangeTypeTest, RangeAndKindLabels) {
    useLanguage("en");
    EXPECT_EQ(StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType::month, ChargeKind::expense),
              QStringLiteral("Mo Exp"));
    // The third argument selects the full words: "Mo Exp" becomes "Month Expense".
    EXPECT_EQ(StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType::month, ChargeKind::expense, true),
              QStringLiteral("Month Expense"));
    EXPECT_EQ(StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType::week, ChargeKind::none),
              QStringLiteral("Wk None"));
    EXPECT_EQ(getRangeChargeKindTitle(StatisticsRangeType::day, ChargeKind::income), QStringLiteral("D Inc: "));
    // Without a range the title is the kind's enumerator name and a colon. That name is not
    // translated, so the Chinese block below expects the same text.
    EXPECT_EQ(getRangeChargeKindTitle(std::nullopt, ChargeKind::expense), QStringLiteral("expense: "));
    EXPECT_EQ(StatisticsRangeTypeExtension::toShortText(StatisticsRangeType::year), QStringLiteral("yr"));
    EXPECT_EQ(StatisticsRangeTypeExtension::toFullText(StatisticsRangeType::custom), QStringLiteral("custom"));

    useLanguage("zh");
    EXPECT_EQ(getRangeChargeKindTitle(StatisticsRangeType::month, ChargeKind::income), QStringLiteral("月收入: "));
    EXPECT_EQ(StatisticsRangeTypeExtension::toChargeKindText(StatisticsRangeType::custom, ChargeKind::expense, true),
              QStringLiteral("自定义支出"));
    EXPECT_EQ(getRangeChargeKindTitle(std::nullopt, ChargeKind::expense), QStringLiteral("expense: "));
}

}  // namespace
