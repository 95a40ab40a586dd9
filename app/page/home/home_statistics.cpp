/*
 * Adds up the ledgers' stored statistics of one range into one entry per currency symbol, then
 * keeps the entries with something to show. The hide flags decide here only whether there is a
 * result at all; otherwise they are passed on beside the totals, which still hold both kinds.
 */
#include "app/page/home/home_statistics.h"

#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/room/chat_room.h"

std::optional<HomeStatistics> HomeStatistics::collect(const ChargeGlobalOption& option, const HomeLedgerList& ledgers) {
    HomeStatistics result;
    result.range = ChargeGlobalOptionExtension::getGlobalStatisticsRangeType(option);
    result.hideExpense = option.globalStatisticsHideExpense().value_or(false);
    result.hideIncome = option.globalStatisticsHideIncome().value_or(false);
    if (!result.range || (result.hideExpense && result.hideIncome)) {
        return std::nullopt;
    }
    const int rangeIndex = static_cast<int>(*result.range);
    QList<CurrencyStatistics> all;
    for (const auto& ledger : ledgers) {
        if (ledger == nullptr) {
            continue;
        }
        const auto statistics = HomeLedger::statisticsOfRange(*ledger, rangeIndex);
        const QString symbol = ChatCurrencyExtension::toSymbol(ledger->currency());
        auto found = std::find_if(all.begin(), all.end(), [&](const CurrencyStatistics& s) { return s.currency() == symbol; });
        if (found == all.end()) {
            // Added even when this ledger has no statistics, so the order follows the first ledger
            // of each currency. append() may move the list's storage, so the iterator is taken
            // anew.
            all.append(CurrencyStatistics(symbol));
            found = all.end() - 1;
        }
        if (!statistics) {
            continue;
        }
        if (const auto& out = statistics->outTotalMoney()) {
            found->addOut(*out);
        }
        if (const auto& in = statistics->inTotalMoney()) {
            found->addIncome(*in);
        }
    }
    for (const auto& totals : all) {
        // An absent, zero or negative total does not count: income 0 with expense 12 stays, both
        // at 0 goes.
        const bool income = totals.incomeTotal() && totals.incomeTotal()->signum() > 0;
        const bool expense = totals.outTotal() && totals.outTotal()->signum() > 0;
        if (income || expense) {
            result.totals.append(totals);
        }
    }
    return result;
}
