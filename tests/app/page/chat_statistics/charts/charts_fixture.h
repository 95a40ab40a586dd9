/*
 * Turns short literals into the immutable rows of a chart answer. Each row function hands its
 * type's constructor a lambda that fills in a builder, and chartRows() wraps finished rows into
 * the list type that the answer's fields take. Amounts and ratios are given as decimal text and
 * pass through money(). Figures a function does not ask for are fixed, so they need not agree with
 * the totals passed in.
 */
#pragma once

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "tests/app/core/room/state_fixture.h"

#include <initializer_list>
#include <optional>
#include <vector>

// Rows of a chart answer for the charts tests.

template <typename Row>
ImmutableList<Row> chartRows(std::initializer_list<Row> rows) {
    return ImmutableList<Row>(std::vector<Row>(rows));
}

// The ratio is not worked out from the total, so the caller keeps them in step: 0.42 goes with
// 1260 in a list that totals 3000.
inline ChargeOverviewResponseChartsCategory chartCategory(const char* key, const char* name, const char* ratio,
                                                          const char* total, qint64 count) {
    return ChargeOverviewResponseChartsCategory([&](ChargeOverviewResponseChartsCategoryBuilder& b) {
        b.categoryKey() = QString::fromUtf8(key);
        b.categoryName() = QString::fromUtf8(name);
        b.ratio() = money(ratio);
        b.totalMoney() = money(total);
        b.rowCount() = count;
    });
}

inline ChargeOverviewResponseChartsMember chartMember(std::optional<qint64> memId, const char* ratio = "0.5",
                                                      const char* total = "10") {
    return ChargeOverviewResponseChartsMember([&](ChargeOverviewResponseChartsMemberBuilder& b) {
        b.memId() = memId;
        b.ratio() = money(ratio);
        b.totalMoney() = money(total);
        b.rowCount() = 1;
    });
}

// An unset text stays unset in the row, which lets a test tell it from a text that is present.
inline ChargeOverviewResponseChartsTextField chartField(std::optional<QString> text, const char* total = "1") {
    return ChargeOverviewResponseChartsTextField([&](ChargeOverviewResponseChartsTextFieldBuilder& b) {
        b.field() = std::move(text);
        b.ratio() = money("0.5");
        b.totalMoney() = money(total);
        b.rowCount() = 2;
    });
}

inline ChargeOverviewResponseChartsLocation chartPlace(std::optional<QString> text) {
    return ChargeOverviewResponseChartsLocation([&](ChargeOverviewResponseChartsLocationBuilder& b) {
        b.location() = std::move(text);
        b.ratio() = money("0.5");
        b.totalMoney() = money("5");
        b.rowCount() = 1;
    });
}

// The date is stored as given, so 2024-05-06 and 2024-05 both fit. The counts stay 1 even beside
// an amount of "0" unless the caller passes others.
inline ChargeOverviewResponseChartsDay chartDay(const char* date, const char* in, const char* out, qint64 inCount = 1,
                                                qint64 outCount = 1) {
    return ChargeOverviewResponseChartsDay([&](ChargeOverviewResponseChartsDayBuilder& b) {
        b.date() = QString::fromLatin1(date);
        b.inTotalMoney() = money(in);
        b.outTotalMoney() = money(out);
        b.inRowCount() = inCount;
        b.outRowCount() = outCount;
    });
}
