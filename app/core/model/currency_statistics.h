#pragma once

#include "common/utils/money/money.h"

#include <QString>

#include <optional>

// Running income and expense totals in one currency (the cross-ledger totals bar keeps one per
// currency symbol). Adding to an unset total sets it.
class CurrencyStatistics {
public:
    explicit CurrencyStatistics(QString currency) : _currency(std::move(currency)) {}

    const QString& currency() const { return _currency; }
    const std::optional<Money>& outTotal() const { return _outTotal; }
    const std::optional<Money>& incomeTotal() const { return _incomeTotal; }

    void addOut(const Money& amount) { _outTotal = _outTotal.value_or(Money(0)) + amount; }
    void addIncome(const Money& amount) { _incomeTotal = _incomeTotal.value_or(Money(0)) + amount; }

    // " —— " while unset; else the amount without sign, after the currency and a blank when there
    // is a currency text.
    QString formatIncomeTotal() const;
    QString formatOutTotal() const;

private:
    QString _currency;
    std::optional<Money> _outTotal;
    std::optional<Money> _incomeTotal;
};
