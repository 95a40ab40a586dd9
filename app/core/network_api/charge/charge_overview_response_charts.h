#pragma once

#include "app/utils/location/result/location_result.h"
#include "common/utils/data_model/record.h"

// The rows of the chart answer. `ratio` is the row's share of its list's total (0.25 a quarter),
// `totalMoney` the sum of the row's charges and `rowCount` their number.

#define CHARGE_OVERVIEW_RESPONSE_CHARTS_DAY_FIELDS(F) \
    F(QString, date, optional)                        \
    F(Money, inTotalMoney, optional)                  \
    F(Money, outTotalMoney, optional)                 \
    F(qint64, inRowCount, optional)                   \
    F(qint64, outRowCount, optional)
QB_RECORD(ChargeOverviewResponseChartsDay, CHARGE_OVERVIEW_RESPONSE_CHARTS_DAY_FIELDS)

#define CHARGE_OVERVIEW_RESPONSE_CHARTS_CATEGORY_FIELDS(F) \
    F(QString, categoryKey, optional)                      \
    F(QString, categoryName, optional)                     \
    F(Decimal, ratio, optional)                            \
    F(Money, totalMoney, optional)                         \
    F(qint64, rowCount, optional)
QB_RECORD(ChargeOverviewResponseChartsCategory, CHARGE_OVERVIEW_RESPONSE_CHARTS_CATEGORY_FIELDS)

// `memId` below 1 stands for no single member.
#define CHARGE_OVERVIEW_RESPONSE_CHARTS_MEMBER_FIELDS(F) \
    F(Decimal, ratio, optional)                          \
    F(Money, totalMoney, optional)                       \
    F(qint64, memId, optional)                           \
    F(qint64, rowCount, optional)
QB_RECORD(ChargeOverviewResponseChartsMember, CHARGE_OVERVIEW_RESPONSE_CHARTS_MEMBER_FIELDS)

// `field`: the shop's or project's text or the currency's code; absent for charges without one.
#define CHARGE_OVERVIEW_RESPONSE_CHARTS_TEXT_FIELD_FIELDS(F) \
    F(Decimal, ratio, optional)                              \
    F(Money, totalMoney, optional)                           \
    F(QString, field, optional)                              \
    F(qint64, rowCount, optional)
QB_RECORD(ChargeOverviewResponseChartsTextField, CHARGE_OVERVIEW_RESPONSE_CHARTS_TEXT_FIELD_FIELDS)

// `location`: country, province and city joined by "||".
#define CHARGE_OVERVIEW_RESPONSE_CHARTS_LOCATION_FIELDS(F) \
    F(Decimal, ratio, optional)                            \
    F(Money, totalMoney, optional)                         \
    F(QString, location, optional)                         \
    F(qint64, rowCount, optional)
QB_RECORD(ChargeOverviewResponseChartsLocation, CHARGE_OVERVIEW_RESPONSE_CHARTS_LOCATION_FIELDS)

// The chart answer: one list of rows per grouping, in the server's order. The income/expense pairs
// are declared income first up to the cashier shares and expense first from the shops on, as the
// server writes them.
#define CHARGE_OVERVIEW_RESPONSE_CHARTS_FIELDS(F)                                            \
    F(ImmutableList<ChargeOverviewResponseChartsDay>, byDayList, optional)                   \
    F(ImmutableList<ChargeOverviewResponseChartsCategory>, byCategoryInList, optional)       \
    F(ImmutableList<ChargeOverviewResponseChartsCategory>, byCategoryOutList, optional)      \
    F(ImmutableList<ChargeOverviewResponseChartsCategory>, bySubCategoryInList, optional)    \
    F(ImmutableList<ChargeOverviewResponseChartsCategory>, bySubCategoryOutList, optional)   \
    F(ImmutableList<ChargeOverviewResponseChartsMember>, byMemberInList, optional)           \
    F(ImmutableList<ChargeOverviewResponseChartsMember>, byMemberOutList, optional)          \
    F(ImmutableList<ChargeOverviewResponseChartsMember>, byCreatorInList, optional)          \
    F(ImmutableList<ChargeOverviewResponseChartsMember>, byCreatorOutList, optional)         \
    F(ImmutableList<ChargeOverviewResponseChartsMember>, byCashierInList, optional)          \
    F(ImmutableList<ChargeOverviewResponseChartsMember>, byCashierOutList, optional)         \
    F(ImmutableList<ChargeOverviewResponseChartsMember>, byMemberByCashierInList, optional)  \
    F(ImmutableList<ChargeOverviewResponseChartsMember>, byMemberByCashierOutList, optional) \
    F(ImmutableList<ChargeOverviewResponseChartsTextField>, byStoreOutList, optional)        \
    F(ImmutableList<ChargeOverviewResponseChartsTextField>, byStoreInList, optional)         \
    F(ImmutableList<ChargeOverviewResponseChartsTextField>, byProjectOutList, optional)      \
    F(ImmutableList<ChargeOverviewResponseChartsTextField>, byProjectInList, optional)       \
    F(ImmutableList<ChargeOverviewResponseChartsLocation>, byLocationOutList, optional)      \
    F(ImmutableList<ChargeOverviewResponseChartsLocation>, byLocationInList, optional)       \
    F(ImmutableList<ChargeOverviewResponseChartsTextField>, byCurrencyOutList, optional)     \
    F(ImmutableList<ChargeOverviewResponseChartsTextField>, byCurrencyInList, optional)
QB_RECORD(ChargeOverviewResponseCharts, CHARGE_OVERVIEW_RESPONSE_CHARTS_FIELDS)

// The place of a location row: "country||province||city" (a part may be empty, parts after the
// third are ignored). Null for null, the empty text, or when all three parts are absent or empty.
std::optional<LocationResult> parseChartsLocationText(const std::optional<QString>& text);

class ChargeOverviewResponseChartsLocationExtension {
public:
    static std::optional<LocationResult> locationResult(const ChargeOverviewResponseChartsLocation& row) {
        return parseChartsLocationText(row.location());
    }
};
