#include "app/core/model/input/charge_draft.h"

bool ChargeDraftRules::fits(const Money& amount) {
    // The integer part of |amount| below 10^14.
    static const Money limit = *Money::parse("100000000000000");
    return amount.abs() < limit;
}

ChargeDraftResult ChargeDraftRules::amountOf(const ChargeDraftInput& input, const RateLookup& rateOf) {
    const Money typed = input.typed.value_or(Money());
    if (typed.isNegative() || !fits(typed)) {
        return ChargeDraftResult::failure(ChargeDraftError::badAmount);
    }
    const bool converted = input.chosenCode.compare(input.ledgerCode, Qt::CaseInsensitive) != 0;
    std::optional<Decimal> rate;
    if (converted) {
        if (input.keptRate) {
            rate = input.keptRate;
        } else if (rateOf) {
            rate = rateOf(input.chosenCode, input.ledgerCode);
        }
    }
    // What is sent: cents of the ledger's currency. The zero rule judges that amount, so a typed
    // 0.004 (or a foreign amount worth less than half a cent) is no way around it.
    const Money amount = (rate ? typed * *rate : typed).rounded(kCents);
    if (amount.isZero() && input.forbidZero) {
        return ChargeDraftResult::failure(ChargeDraftError::zeroForbidden);
    }
    if (!input.hasCategory) {
        return ChargeDraftResult::failure(ChargeDraftError::noCategory);
    }
    if (converted && !rate) {
        return ChargeDraftResult::failure(ChargeDraftError::noRate);
    }
    if (!fits(amount)) {
        return ChargeDraftResult::failure(ChargeDraftError::badAmount);
    }
    ChargeDraftAmount draft{amount, input.expression, std::nullopt};
    if (rate) {
        draft.foreign = ChargeCurrency([&](ChargeCurrencyBuilder& b) {
            b.code() = input.chosenCode;
            b.money() = typed;
            b.equation() = input.expression;
            b.rate() = *rate;
        });
        draft.equation = amount.toFixed(kCents);
    }
    return draft;
}
