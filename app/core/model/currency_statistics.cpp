/*
 * Formats the two running totals through one helper, which the callers give the matching charge
 * kind. An unset total shows dashes, whereas a total that was added up to zero is still formatted
 * as an amount.
 */
#include "app/core/model/currency_statistics.h"

#include "app/core/network_api/charge/chat_enums.h"

namespace {

QString totalText(const QString& currency, ChargeKind kind, const std::optional<Money>& total) {
    if (!total) {
        return QStringLiteral(" —— ");
    }
    MoneyTextOptions options;
    options.withSign = false;
    const QString money = ChargeKindExtension::formatMoneyAutoText(kind, total, options);
    return currency.isEmpty() ? money : currency + QLatin1Char(' ') + money;
}

}  // namespace

QString CurrencyStatistics::formatIncomeTotal() const {
    return totalText(_currency, ChargeKind::income, _incomeTotal);
}

QString CurrencyStatistics::formatOutTotal() const {
    return totalText(_currency, ChargeKind::expense, _outTotal);
}
