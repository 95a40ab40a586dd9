#pragma once

#include "app/core/model/chat/charge_global_option.h"
#include "app/core/model/currency_statistics.h"
#include "app/page/home/home_ledger.h"

#include <optional>

// The cross-ledger totals of the home tab: every ledger's stored statistics of the user's global
// range, summed per currency.
struct HomeStatistics {
    std::optional<StatisticsRangeType> range;
    bool hideExpense = false;
    bool hideIncome = false;
    // One per currency with a positive total, in the order the ledger list first names the currency.
    QList<CurrencyStatistics> totals;

    // None when the bar is off: no range, or both kinds hidden.
    static std::optional<HomeStatistics> collect(const ChargeGlobalOption& option, const HomeLedgerList& ledgers);
};
